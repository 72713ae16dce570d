#include "CleanRun.h"

#include "AnalysisRun.h"
#include "GaugeInventory.h"
#include "GaugeList.h"

#include "platform/Attributes.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <cerrno>
#include <unordered_set>
#include <vector>

namespace GauModule {

namespace {

struct MarkedGauge
{
    std::u16string name;       // the entry without its "*"
    platform::ListedFile file; // the gauge file, as the analysis listed and measured it
    std::u16string backupPath; // empty without a backup folder
};

// Taken from the marks rather than from nGauToClean, which stops counting at its limit.
[[nodiscard]] std::vector<MarkedGauge> markedGauges(const MainFields &fields)
{
    std::vector<MarkedGauge> gauges;
    const GaugeList &files = colGauFiles();
    for (int i = 1; i <= files.count(); ++i) {
        if (!isMarked(files, i))
            continue;
        std::u16string name = unmarkedEntry(files, i);
        std::u16string backupPath = fields.cPathBackup.empty() ? std::u16string() : backupCopyPath(fields.cPathBackup, name);
        gauges.push_back({std::move(name), files.file(i), std::move(backupPath)});
    }
    return gauges;
}

[[nodiscard]] bool confirmed(MainView &main, Confirmation confirmation)
{
    return confirmation == Confirmation::Given
           || main.msgBox(u"Are you sure?", Msg::YesNoQuestion, Msg::Title) == Msg::AnswerYes;
}

// Copies into GAUGES itself would fail one by one after others were made; say so before any.
void checkNotGaugesFolder(platform::WinFileSystem &fs, const MainFields &fields, const std::vector<MarkedGauge> &gauges)
{
    if (fs.folderIdentity(fields.cPathBackup) == gauges.front().file.folderIdentity())
        throw platform::PlatformError(u"back up gauges to", fields.cPathBackup, u"It is the GAUGES folder itself");
}

// A copy never replaces a file, so a name already taken would stop the pass halfway; finding it
// first leaves no partial set of copies behind. Two gauges whose names differ only in case would
// take the same name too.
void checkDestinationsFree(platform::WinFileSystem &fs, const std::vector<MarkedGauge> &gauges)
{
    std::unordered_set<std::u16string> taken;
    for (const MarkedGauge &gauge : gauges) {
        if (!platform::isReachableName(gauge.name + u".GAU"))
            throw platform::PlatformError(platform::Operation::Copy, gauge.backupPath, u"Invalid name");
        if (fs.exists(gauge.backupPath))
            throw platform::PlatformError::fromErrno(platform::Operation::Copy, gauge.backupPath, EEXIST);
        if (!taken.insert(gaugeKey(gauge.name)).second)
            throw platform::PlatformError(platform::Operation::Copy, gauge.backupPath,
                                          u"Another gauge is saved under this name");
    }
}

// One pass over the marked gauges, each named in the progress window before it is acted on.
template <typename Act>
void pass(ProgressView &progress, const std::vector<MarkedGauge> &gauges, std::u16string_view doing, Act &&act)
{
    progress.load();
    progress.showModeless();
    for (const MarkedGauge &gauge : gauges) {
        showText(progress, doing, gauge.name);
        act(gauge);
    }
    progress.unload();
}

void deleteGauge(platform::WinFileSystem &fs, const platform::ListedFile &file)
{
    if (fs.attributes(file) & platform::Attr::ReadOnly)
        fs.setAttributes(file, platform::Attr::Normal);
    fs.deleteFile(file);
}

} // namespace

std::u16string backupCopyPath(std::u16string_view cPathBackup, std::u16string_view gaugeName)
{
    std::u16string path = platform::withTrailingBackslash(cPathBackup);
    path += gaugeName;
    path += u".GAU";
    return path;
}

void runClean(platform::WinFileSystem &fs, MainView &main, ProgressView &progress, MainFields &fields,
              Confirmation confirmation)
{
    if (!confirmed(main, confirmation))
        return;
    // One run: the copies and deletions act on the folders and files this analysis found.
    const platform::WinFileSystem::RunScope run(fs);
    runAnalysis(fs, main, progress, fields);
    if (fields.nGauToClean == 0)
        return;

    const std::vector<MarkedGauge> gauges = markedGauges(fields);
    if (!fields.cPathBackup.empty()) {
        checkNotGaugesFolder(fs, fields, gauges);
        checkDestinationsFree(fs, gauges);
        // Under the gauge file's own name, a name that is not UTF-8 included: its stem and ".GAU".
        pass(progress, gauges, u"Saving gauge ", [&](const MarkedGauge &gauge) {
            fs.copyInto(gauge.file, fields.cPathBackup, platform::WinFileSystem::CopyName::Stem);
        });
    }
    pass(progress, gauges, u"Deleting gauge ", [&](const MarkedGauge &gauge) { deleteGauge(fs, gauge.file); });

    main.msgBox(u"Operation complete", Msg::Information, Msg::Title);
    main.clearGauList();
    main.setSpaceText({});
}

} // namespace GauModule
