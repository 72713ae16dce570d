#include "ReportTarget.h"

#include "install/HostPath.h"
#include "install/Installation.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

using namespace Qt::StringLiterals;

namespace report {

bool isWindowsPath(const QString &folder)
{
    return folder.size() >= 2 && folder[1] == QLatin1Char(':') && folder[0].isLetter() && folder[0].unicode() < 128;
}

QString absoluteHostFolder(const QString &given, const QString &operation)
{
    const std::optional<QString> absolute = install::absoluteHostPath(given);
    if (!absolute)
        throw platform::PlatformError(operation, given,
                                      QStringLiteral("The current folder is gone, so a relative path names nothing"));
    return *absolute;
}

ReportTarget resolveTarget(const QString &folder, const QString &prefixFolder)
{
    platform::DriveMap drives = platform::DriveMap::fromPrefix(prefixFolder);
    if (folder.isEmpty()) {
        const QString recorded = GauModule::GetFS98Path(drives);
        if (recorded.isEmpty())
            throw platform::PlatformError(QStringLiteral("find the installation folder in"),
                                          prefixFolder + QStringLiteral("/system.reg"),
                                          QStringLiteral("No Flight Simulator 98 installation is recorded"));
        return {std::move(drives), recorded};
    }
    if (isWindowsPath(folder))
        return {std::move(drives), folder};
    const QString host = absoluteHostFolder(folder, QStringLiteral("open"));
    if (const std::optional<QString> windows = drives.toWindowsPath(host))
        return {std::move(drives), *windows};
    platform::DriveMap root = platform::DriveMap::singleRoot();
    const std::optional<QString> windows = root.toWindowsPath(host);
    // Never fall back on another folder: a clean run would act on it.
    if (!windows)
        throw platform::PlatformError(QStringLiteral("open"), host,
                                      QStringLiteral("The folder cannot be named as a Windows path"));
    return {std::move(root), *windows};
}

QString installationFolder(platform::WinFileSystem &fs, const ReportTarget &target, const QString &operation)
{
    const QString folder = fs.canonicalFolder(target.windowsFolder);
    if (!GauModule::IsFS98Dir(fs, folder))
        throw platform::PlatformError(operation, folder, u"Invalid Flight Simulator 98 directory"_s);
    return folder;
}

QString givenFolder(const QString &given, const platform::WinFileSystem &fs, const QString &operation)
{
    const std::optional<QString> windows =
        isWindowsPath(given) ? given : fs.drives().toWindowsPath(absoluteHostFolder(given, operation));
    if (!windows)
        throw platform::PlatformError(operation, given,
                                      u"No drive of the Wine prefix holds this folder"_s);
    try {
        return fs.canonicalFolder(*windows);
    } catch (const platform::PlatformError &error) {
        // "Cannot open" alone would not say which of the two folders is meant.
        throw platform::PlatformError(operation, error.windowsPath(), error.reason());
    }
}

} // namespace report
