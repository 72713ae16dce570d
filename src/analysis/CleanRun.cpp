#include "CleanRun.h"

#include "AnalysisRun.h"
#include "GaugeInventory.h"
#include "GaugeList.h"

#include "platform/Attributes.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <QSet>

#include <cerrno>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace GauModule {

namespace {


struct MarkedGauge
{
    QString name;              // the entry without its "*"
    platform::ListedFile file; // the gauge file, as the analysis listed and measured it
    QString backupPath;        // empty without a backup folder
};

// Taken from the marks rather than from nGauToClean, which stops counting at its limit.
[[nodiscard]] std::vector<MarkedGauge> markedGauges(const MainFields &fields)
{
    std::vector<MarkedGauge> gauges;
    const GaugeList &files = colGauFiles();
    for (int i = 1; i <= files.count(); ++i) {
        if (!isMarked(files, i))
            continue;
        const QString name = unmarkedEntry(files, i);
        gauges.push_back({name, files.file(i),
                          fields.cPathBackup.isEmpty() ? QString() : backupCopyPath(fields.cPathBackup, name)});
    }
    return gauges;
}

[[nodiscard]] bool confirmed(MainView &main, Confirmation confirmation)
{
    return confirmation == Confirmation::Given
           || main.msgBox(u"Are you sure?"_s, Msg::YesNoQuestion, Msg::Title) == Msg::AnswerYes;
}

// Copies into GAUGES itself would fail one by one after others were made; say so before any.
void checkNotGaugesFolder(platform::WinFileSystem &fs, const MainFields &fields,
                          const std::vector<MarkedGauge> &gauges)
{
    if (fs.folderIdentity(fields.cPathBackup) == gauges.front().file.folderIdentity())
        throw platform::PlatformError(u"back up gauges to"_s, fields.cPathBackup,
                                      u"It is the GAUGES folder itself"_s);
}

// A copy never replaces a file, so a name already taken would stop the pass halfway; finding it
// first leaves no partial set of copies behind. Two gauges whose names differ only in case would
// take the same name too.
void checkDestinationsFree(platform::WinFileSystem &fs, const std::vector<MarkedGauge> &gauges)
{
    QSet<QString> taken;
    for (const MarkedGauge &gauge : gauges) {
        if (!platform::isReachableName(gauge.name + u".GAU"_s))
            throw platform::PlatformError(platform::Operation::Copy, gauge.backupPath, u"Invalid name"_s);
        if (fs.exists(gauge.backupPath))
            throw platform::PlatformError::fromErrno(platform::Operation::Copy, gauge.backupPath, EEXIST);
        const QString key = gaugeKey(gauge.name);
        if (taken.contains(key))
            throw platform::PlatformError(platform::Operation::Copy, gauge.backupPath,
                                          u"Another gauge is saved under this name"_s);
        taken.insert(key);
    }
}

// One pass over the marked gauges, each named in the progress window before it is acted on.
void pass(ProgressView &progress, const std::vector<MarkedGauge> &gauges, const QString &doing,
          const std::function<void(const MarkedGauge &)> &act)
{
    progress.load();
    progress.showModeless();
    for (const MarkedGauge &gauge : gauges) {
        showText(progress, doing + gauge.name);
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

QString backupCopyPath(const QString &cPathBackup, const QString &gaugeName)
{
    return platform::withTrailingBackslash(cPathBackup) + gaugeName + u".GAU"_s;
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
    if (!fields.cPathBackup.isEmpty()) {
        checkNotGaugesFolder(fs, fields, gauges);
        checkDestinationsFree(fs, gauges);
        // Under the gauge file's own bytes, a name that is not UTF-8 included: its stem and ".GAU".
        pass(progress, gauges, u"Saving gauge "_s, [&](const MarkedGauge &gauge) {
            fs.copyInto(gauge.file, fields.cPathBackup, platform::WinFileSystem::CopyName::Stem);
        });
    }
    pass(progress, gauges, u"Deleting gauge "_s, [&](const MarkedGauge &gauge) { deleteGauge(fs, gauge.file); });

    main.msgBox(u"Operation complete"_s, Msg::Information, Msg::Title);
    main.clearGauList();
    main.setSpaceText(QString());
}

} // namespace GauModule
