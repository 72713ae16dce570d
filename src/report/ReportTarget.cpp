#include "ReportTarget.h"

#include "ReportViews.h"

#include "analysis/AnalysisRun.h"
#include "analysis/SilentProgress.h"
#include "install/HostPath.h"
#include "install/Installation.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

using namespace Qt::StringLiterals;

namespace report {

QString absoluteHostFolder(const QString &given, const QString &operation)
{
    const std::optional<QString> absolute = install::absoluteHostPath(given);
    if (!absolute)
        throw platform::PlatformError(operation, given,
                                      u"The current folder is gone, so a relative path names nothing"_s);
    return *absolute;
}

ReportTarget resolveTarget(const QString &folder, const QString &prefixFolder)
{
    platform::DriveMap drives = platform::DriveMap::fromPrefix(prefixFolder);
    if (folder.isEmpty()) {
        const QString recorded = GauModule::GetFS98Path(drives);
        if (recorded.isEmpty())
            throw platform::PlatformError(u"find the installation folder in"_s,
                                          prefixFolder + u"/system.reg"_s,
                                          u"No Flight Simulator 98 installation is recorded"_s);
        return {std::move(drives), recorded};
    }
    if (platform::startsWithDrive(folder))
        return {std::move(drives), folder};
    const QString host = absoluteHostFolder(folder, u"open"_s);
    if (const std::optional<QString> windows = drives.toWindowsPath(host))
        return {std::move(drives), *windows};
    platform::DriveMap root = platform::DriveMap::singleRoot();
    const std::optional<QString> windows = root.toWindowsPath(host);
    // Never fall back on another folder: a clean run would act on it.
    if (!windows)
        throw platform::PlatformError(u"open"_s, host,
                                      u"The folder cannot be named as a Windows path"_s);
    return {std::move(root), *windows};
}

OpenInstallation openInstallation(const QString &folder, const QString &prefixFolder, const QString &operation)
{
    ReportTarget target = resolveTarget(folder, prefixFolder);
    OpenInstallation opened{std::make_unique<platform::WinFileSystem>(std::move(target.drives)), {}};
    opened.folder = opened.fs->canonicalFolder(target.windowsFolder);
    if (!GauModule::IsFS98Dir(*opened.fs, opened.folder))
        throw platform::PlatformError(operation, opened.folder, u"Invalid Flight Simulator 98 directory"_s);
    return opened;
}

Analysis analyseInstallation(const QString &folder, const QString &prefixFolder,
                             GauModule::PanelReferences *references)
{
    const OpenInstallation installation = openInstallation(folder, prefixFolder, u"analyse"_s);
    CollectingMain main(installation.folder);
    GauModule::SilentProgress progress;
    Analysis analysis;
    GauModule::runAnalysis(*installation.fs, main, progress, analysis.fields, references);
    analysis.spaceText = main.spaceText();
    return analysis;
}

QString givenFolder(const QString &given, const platform::WinFileSystem &fs, const QString &operation)
{
    const std::optional<QString> windows =
        platform::startsWithDrive(given) ? given : fs.drives().toWindowsPath(absoluteHostFolder(given, operation));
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
