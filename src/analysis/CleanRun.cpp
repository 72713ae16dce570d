#include "CleanRun.h"

#include "AnalysisRun.h"
#include "GaugeList.h"

#include "platform/Attributes.h"
#include "platform/FolderIdentity.h"
#include "platform/PathResolver.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include <QSet>

#include <cerrno>
#include <vector>

namespace GauModule {

namespace {

const QString kTitle = QStringLiteral("Dialtrim");
const QString kCopyOperation = QStringLiteral("copy");

struct MarkedGauge
{
    QString name;       // the entry without its "*"
    QString path;       // the gauge file, as the analysis measured it
    QString backupPath; // empty without a backup folder
};

// Taken from the marks rather than from nGauToClean, which stops counting at its limit.
[[nodiscard]] std::vector<MarkedGauge> markedGauges(const MainFields &fields)
{
    std::vector<MarkedGauge> gauges;
    QSet<QString> names;
    for (const QString &entry : colGauFiles()) {
        if (!entry.startsWith(QLatin1Char('*')))
            continue;
        // Two files whose names differ only in the extension's case give one path; once that file
        // is gone, a second pass over the path would reach a file the analysis never measured.
        const QString name = entry.mid(1);
        if (names.contains(name))
            continue;
        names.insert(name);
        gauges.push_back({name, fields.cPathFS98 + QStringLiteral("GAUGES\\") + name + QStringLiteral(".GAU"),
                          fields.cPathBackup.isEmpty() ? QString() : backupCopyPath(fields.cPathBackup, name)});
    }
    return gauges;
}

[[nodiscard]] bool confirmed(MainView &main, Confirmation confirmation)
{
    return confirmation == Confirmation::Given
           || main.msgBox(QStringLiteral("Are you sure?"), Msg::YesNoQuestion, kTitle) == Msg::AnswerYes;
}

// Copies into GAUGES itself would fail one by one after others were made; say so before any.
void checkNotGaugesFolder(platform::WinFileSystem &fs, const MainFields &fields)
{
    const platform::FolderIdentity backup = platform::folderIdentity(fs, fields.cPathBackup);
    if (backup == platform::folderIdentity(fs, fields.cPathFS98 + QStringLiteral("GAUGES")))
        throw platform::PlatformError(QStringLiteral("back up gauges to"), fields.cPathBackup,
                                      QStringLiteral("It is the GAUGES folder itself"));
}

// A copy never replaces a file, so a name already taken would stop the pass halfway; finding it
// first leaves no partial set of copies behind. Two gauges whose names differ only in case would
// take the same name too.
void checkDestinationsFree(const platform::WinFileSystem &fs, const std::vector<MarkedGauge> &gauges)
{
    const platform::PathResolver resolver(fs.drives());
    QSet<QString> taken;
    for (const MarkedGauge &gauge : gauges) {
        const platform::WinPath destination = resolver.parse(gauge.backupPath, kCopyOperation);
        if (resolver.find(destination, kCopyOperation, gauge.backupPath))
            throw platform::PlatformError::fromErrno(kCopyOperation, gauge.backupPath, EEXIST);
        const QString key = gaugeKey(gauge.name);
        if (taken.contains(key))
            throw platform::PlatformError(kCopyOperation, gauge.backupPath,
                                          QStringLiteral("Another gauge is saved under this name"));
        taken.insert(key);
    }
}

void showText(ProgressView &progress, const QString &text)
{
    progress.setText(text);
    progress.refresh();
}

void copyPass(platform::WinFileSystem &fs, ProgressView &progress, const std::vector<MarkedGauge> &gauges)
{
    progress.load();
    progress.showModeless();
    for (const MarkedGauge &gauge : gauges) {
        showText(progress, QStringLiteral("Saving gauge ") + gauge.name);
        fs.copyFile(gauge.path, gauge.backupPath);
    }
    progress.unload();
}

void deleteGauge(platform::WinFileSystem &fs, const QString &path)
{
    if (fs.attributes(path) & platform::Attr::ReadOnly)
        fs.setAttributes(path, platform::Attr::Normal);
    fs.deleteFile(path);
}

void deletePass(platform::WinFileSystem &fs, ProgressView &progress, const std::vector<MarkedGauge> &gauges)
{
    progress.load();
    progress.showModeless();
    for (const MarkedGauge &gauge : gauges) {
        showText(progress, QStringLiteral("Deleting gauge ") + gauge.name);
        deleteGauge(fs, gauge.path);
    }
    progress.unload();
}

} // namespace

QString backupCopyPath(const QString &cPathBackup, const QString &gaugeName)
{
    const QString folder = cPathBackup.endsWith(QLatin1Char('\\')) ? cPathBackup : cPathBackup + QLatin1Char('\\');
    return folder + gaugeName + QStringLiteral(".GAU");
}

void runClean(platform::WinFileSystem &fs, MainView &main, ProgressView &progress, MainFields &fields,
              Confirmation confirmation)
{
    if (!confirmed(main, confirmation))
        return;
    runAnalysis(fs, main, progress, fields);
    if (fields.nGauToClean == 0)
        return;

    const std::vector<MarkedGauge> gauges = markedGauges(fields);
    if (!fields.cPathBackup.isEmpty()) {
        checkNotGaugesFolder(fs, fields);
        checkDestinationsFree(fs, gauges);
        copyPass(fs, progress, gauges);
    }
    deletePass(fs, progress, gauges);

    main.msgBox(QStringLiteral("Operation complete"), Msg::Information, kTitle);
    main.clearGauList();
    main.setSpaceText(QString());
}

} // namespace GauModule
