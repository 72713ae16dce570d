#include "ReportTarget.h"

#include <QDir>
#include <QFileInfo>

namespace report {

namespace {

[[nodiscard]] bool isWindowsPath(const QString &folder)
{
    return folder.size() >= 2 && folder[1] == QLatin1Char(':') && folder[0].isLetter() && folder[0].unicode() < 128;
}

} // namespace

ReportTarget resolveTarget(const QString &folder, platform::DriveMap environment)
{
    if (isWindowsPath(folder))
        return {std::move(environment), folder};
    const QString host = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (const std::optional<QString> windows = environment.toWindowsPath(host))
        return {std::move(environment), *windows};
    platform::DriveMap root = platform::DriveMap::singleRoot();
    const QString windows = root.toWindowsPath(host).value_or(QStringLiteral("C:\\"));
    return {std::move(root), windows};
}

} // namespace report
