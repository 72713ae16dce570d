#include "ReportClean.h"

#include "ReportOptions.h"
#include "ReportTarget.h"
#include "ReportViews.h"

#include "CleanRun.h"
#include "install/Installation.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include <cstdio>

namespace report {

namespace {

// A CR alone separates the lines of a window's text.
[[nodiscard]] QString asLines(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n')) + QLatin1Char('\n');
}

class StderrProgress : public GauModule::ProgressView
{
public:
    void load() override {}
    void showModeless() override {}
    void setText(const QString &text) override
    {
        const QByteArray bytes = asLines(text).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }
    void refresh() override {}
    void hide() override {}
    void unload() override {}
};

// The backup folder as the dialog would give it: through the installation's drives, with the names
// as stored and no backslash at its end except at a drive's root.
[[nodiscard]] QString backupFolder(const QString &given, const platform::WinFileSystem &fs)
{
    if (given.isEmpty())
        return {};
    const QString operation = QStringLiteral("back up gauges to");
    const std::optional<QString> windows =
        isWindowsPath(given) ? given : fs.drives().toWindowsPath(absoluteHostFolder(given, operation));
    if (!windows)
        throw platform::PlatformError(operation, given,
                                      QStringLiteral("No drive of the Wine prefix holds this folder"));
    return fs.canonicalFolder(*windows);
}

} // namespace

QString cleanInstallation(const ReportOptions &options, const QString &prefixFolder)
{
    ReportTarget target = resolveTarget(options.folder, prefixFolder);
    platform::WinFileSystem fs(std::move(target.drives));
    const QString folder = fs.canonicalFolder(target.windowsFolder);
    if (!GauModule::IsFS98Dir(fs, folder))
        throw platform::PlatformError(QStringLiteral("clean"), folder,
                                      QStringLiteral("Invalid Flight Simulator 98 directory"));

    CollectingMain main(folder);
    StderrProgress progress;
    GauModule::MainFields fields;
    fields.cPathBackup = backupFolder(options.backup, fs);
    GauModule::runClean(fs, main, progress, fields, GauModule::Confirmation::Given);

    QString out;
    for (const QString &message : main.messages())
        out += asLines(message);
    return out;
}

} // namespace report
