/*
 * Turns a command's FOLDER argument into a file system and a Windows path, checks that it is an
 * installation, and runs the analysis on it. resolveTarget picks where the folder comes from,
 * openInstallation puts its names as stored and checks it, and analyseInstallation runs on the
 * opened folder. givenFolder resolves a second folder through a file system that is already open.
 */
#include "ReportTarget.h"

#include "ReportViews.h"

#include "analysis/AnalysisRun.h"
#include "analysis/SilentProgress.h"
#include "install/Installation.h"
#include "platform/PlatformError.h"
#include "platform/Registry.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

namespace report {

ReportTarget resolveTarget(const Argument &folder, const ReportPlace &place)
{
    if (folder.text.empty()) {
        // An empty argument falls back on the registry; an empty recorded path means that no
        // installation is recorded.
        std::u16string recorded = GauModule::GetFS98Path(*place.registry());
        if (recorded.empty())
            throw platform::PlatformError(u"find the installation folder in", place.registryName(),
                                          u"No Flight Simulator 98 installation is recorded");
        return {place.fileSystem(), std::move(recorded)};
    }
    // A path starting with a drive letter skips the platform's host-path handling and is read
    // through the place's drives.
    if (platform::startsWithDrive(folder.text))
        return {place.fileSystem(), folder.text};
    return place.hostFolder(folder);
}

OpenInstallation openInstallation(const Argument &folder, const ReportPlace &place, std::u16string_view operation)
{
    ReportTarget target = resolveTarget(folder, place);
    OpenInstallation opened{std::move(target.fs), {}};
    // The file system was moved into `opened` on the line above, so the folder must be read
    // through opened.fs and not target.fs.
    opened.folder = opened.fs->canonicalFolder(target.windowsFolder);
    if (!GauModule::IsFS98Dir(*opened.fs, opened.folder))
        throw platform::PlatformError(operation, opened.folder, u"Invalid Flight Simulator 98 directory");
    return opened;
}

Analysis analyseInstallation(const Argument &folder, const ReportPlace &place, GauModule::PanelReferences *references)
{
    const OpenInstallation installation = openInstallation(folder, place, u"analyse");
    CollectingMain main(installation.folder);
    GauModule::SilentProgress progress;
    Analysis analysis;
    GauModule::runAnalysis(*installation.fs, main, progress, analysis.fields, references);
    // The space text is known only after the run has called setSpaceText on the collecting view.
    analysis.spaceText = main.spaceText();
    return analysis;
}

std::u16string givenFolder(const Argument &given, const platform::WinFileSystem &fs, const ReportPlace &place,
                           std::u16string_view operation)
{
    const std::u16string windows =
        platform::startsWithDrive(given.text) ? given.text : place.hostFolderIn(given, fs, operation);
    try {
        return fs.canonicalFolder(windows);
    } catch (const platform::PlatformError &error) {
        // "Cannot open" alone would not say which of the two folders is meant.
        throw platform::PlatformError(operation, error.windowsPath(), error.reason());
    }
}

} // namespace report
