/*
 * Measures one synthetic installation for each figure and records the timings and any wrong
 * results in a shared SizeFigures. Each measure method times its work with timed, which repeats it
 * on the same tree, or with timedFresh, which lays out a new installation before every run without
 * timing it. The outcome is then checked against counts derived from the InstallationShape. Clean,
 * restore and clean-floor change the tree, so they build their own installations. The report
 * figures run dialtrim-report as a separate process through runChild.
 */
#include "SizeBench.h"

#include "HeadlessMain.h"
#include "PosixFloor.h"
#include "SyntheticInstallation.h"
#include "WindowedAnalysis.h"

#include "analysis/AnalysisRun.h"
#include "analysis/CleanRun.h"
#include "analysis/SilentProgress.h"
#include "analysis/GaugeInventory.h"
#include "analysis/RestoreRun.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"
#include "ui/qt/QtText.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using QtText::qt;
using QtText::u16;

namespace {

platform::wine::DriveMap drivesOf(const QString &prefix)
{
    return platform::wine::DriveMap::fromPrefix(QFile::encodeName(prefix).toStdString());
}

// Every panel names one gauge that is not installed, one of 97 names.
int expectedUsedNames(const InstallationShape &shape)
{
    // The panels' missing gauges are spread over 97 names, so at most 97 are distinct. For S the
    // expected count is 375 used + min(50, 97) = 425 names.
    return shape.usedGauges() + std::min(shape.aircraft(), 97);
}

qint16 expectedCount(const InstallationShape &shape)
{
    // The analysis's count is capped at kMaxGaugeCount and held in a qint16, so the expected value
    // is capped the same way.
    return qint16(std::min(shape.unusedGauges, int(GauModule::kMaxGaugeCount)));
}

} // namespace

// Keeps references only: the installation, options and figures must outlive the SizeBench.
SizeBench::SizeBench(const SyntheticInstallation &installation, const BenchOptions &options, SizeFigures &figures)
    : m_installation(installation), m_options(options), m_figures(figures)
{
}

void SizeBench::check(bool holds, const QString &problem)
{
    // Mismatches are collected rather than thrown, so every check of a size gets run and reported.
    if (!holds)
        m_figures.problems.append(problem);
}

void SizeBench::checkSpaceText(const QString &what, const QString &text)
{
    // Builds the expected text with the same spaceText function, applied to the known total of
    // unused bytes.
    const GauModule::ByteTotal unused(std::uint64_t(m_installation.unusedBytes()));
    const QString expected = qt(GauModule::spaceText(unused));
    check(text == expected, what + u": space text \""_s + text + u"\", not \""_s +
                                expected + u'"');
}

// Repeats the work on the same tree, which is what gives the warm cache.
Timing SizeBench::timed(const std::function<void()> &work) const
{
    return timeRuns(m_options.warmUps, m_options.runs, work);
}

void SizeBench::measureAnalysis()
{
    const InstallationShape &shape = m_installation.shape();
    platform::wine::PrefixFileSystem fs(drivesOf(m_installation.prefix()));
    HeadlessMain main(u16(SyntheticInstallation::windowsFolder()));
    GauModule::SilentProgress progress;
    GauModule::MainFields fields;
    // Every run reuses fs, main and fields, so the checks below see the state left by the last
    // run.
    m_figures.analysis = timed([&] { GauModule::runAnalysis(fs, main, progress, fields); });
    // Taken after the analysis runs and before the window runs, so the two peaks can be told
    // apart.
    m_figures.peakAfterAnalysisKb = selfPeakKilobytes();

    check(fields.nGauToClean == expectedCount(shape), u"analysis: wrong count of unused gauges"_s);
    check(GauModule::colGauFiles().count() == shape.gaugeFiles, u"analysis: wrong number of gauge files"_s);
    check(GauModule::markedCount(GauModule::colGauFiles()) == shape.unusedGauges,
          u"analysis: wrong number of marked gauges"_s);
    check(GauModule::colGauUsed().count() == expectedUsedNames(shape), u"analysis: wrong number of used names"_s);
    check(main.gauListCount() == shape.gaugeFiles && main.messages() == 0,
          u"analysis: wrong gauge list or a message box"_s);
    checkSpaceText(u"analysis"_s, qt(main.spaceText()));
}

void SizeBench::measureFloor()
{
    const QByteArray folder = QFile::encodeName(m_installation.hostFolder());
    FloorWork work;
    m_figures.floor = timed([&] { work = runPosixFloor(folder, m_installation.unusedGaugePaths()); });

    const InstallationShape &shape = m_installation.shape();
    // The +2 is "." and "..". folders counts AIRCRAFT, each group and each aircraft: L gives 1 +
    // 50 + 5000 = 5051.
    check(work.gaugeEntries == shape.gaugeFiles + 2, u"floor: wrong number of GAUGES entries"_s);
    check(work.folders == 1 + shape.groups + shape.aircraft(), u"floor: wrong number of folders"_s);
    check(work.unusedBytes == m_installation.unusedBytes(), u"floor: wrong length of unused gauges"_s);
}

void SizeBench::measureWindow()
{
    // One window is opened and reused for every run.
    WindowedAnalysis window(m_installation.prefix());
    check(window.dirPath() == SyntheticInstallation::windowsFolder(),
          u"window: opened on "_s + window.dirPath());
    m_figures.window = timed([&] { window.analyse(); });
    m_figures.peakAfterWindowKb = selfPeakKilobytes();

    check(window.gauListCount() == m_installation.shape().gaugeFiles, u"window: wrong GauList count"_s);
    check(window.messages().isEmpty(), u"window: message box: "_s + window.messages().value(0));
    checkSpaceText(u"window"_s, window.spaceText());
}

std::optional<ChildFigures> SizeBench::timeReport(const QString &what, const QStringList &options)
{
    // A missing program adds a problem and leaves the figure empty, so its lines and targets are
    // skipped.
    if (m_options.reportProgram.isEmpty() || !QFile::exists(m_options.reportProgram)) {
        m_figures.problems.append(what + u": no dialtrim-report at \""_s + m_options.reportProgram + u'"');
        return std::nullopt;
    }
    ChildFigures figures;
    // Warm-up runs are checked for failure like the others but are not recorded.
    for (int i = 0; i < m_options.warmUps + m_options.runs; ++i) {
        const std::optional<ChildRun> run = runChild(m_options.reportProgram, options + QStringList{m_installation.hostFolder()},
                                                     u"WINEPREFIX="_s + m_installation.prefix());
        if (!run || run->exitStatus != 0) {
            m_figures.problems.append(what + u": dialtrim-report failed"_s);
            return std::nullopt;
        }
        if (i < m_options.warmUps)
            continue;
        figures.timing.runs.push_back(run->milliseconds);
        // Keeps the highest peak among the recorded runs.
        figures.peakKilobytes = std::max(figures.peakKilobytes, run->peakKilobytes);
        // An outputBytes of 0 means no run has been recorded yet; after that, every run must write
        // the same number of bytes.
        check(figures.outputBytes == 0 || figures.outputBytes == run->outputBytes, what + u": output differs between runs"_s);
        figures.outputBytes = run->outputBytes;
    }
    return figures;
}

void SizeBench::measureReport()
{
    m_figures.report = timeReport(u"report"_s, {});
    // Every gauge a line, and the space text.
    check(!m_figures.report || m_figures.report->outputBytes > m_installation.shape().gaugeFiles,
          u"report: too little output"_s);
}

void SizeBench::measureJson()
{
    m_figures.json = timeReport(u"json"_s, {u"--json"_s});
    // Every reference names its panel file: far more than a line per gauge.
    check(!m_figures.json || m_figures.json->outputBytes > 100LL * m_installation.shape().gaugeFiles,
          u"json: too little output"_s);
}

Timing SizeBench::timedFresh(const std::function<void()> &prepare, const std::function<void()> &work) const
{
    Timing timing;
    for (int i = 0; i < m_options.warmUps + m_options.runs; ++i) {
        // Preparation happens before the clock starts, so laying out is never timed.
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        // Warm-up runs are timed but discarded.
        if (i >= m_options.warmUps)
            timing.runs.push_back(elapsed.count());
    }
    return timing;
}

Timing SizeBench::timeClean(int extensions)
{
    const InstallationShape &shape = m_installation.shape();
    std::unique_ptr<SyntheticInstallation> fresh;
    std::unique_ptr<platform::wine::PrefixFileSystem> fs;
    GauModule::MainFields fields;
    std::unique_ptr<HeadlessMain> main;
    GauModule::SilentProgress progress;
    const auto prepare = [&] {
        // Releases the file system built on the previous prefix before that installation is
        // replaced.
        fs.reset();
        // Extensions chooses whether gauge files are named .GAU or .gau.
        fresh = std::make_unique<SyntheticInstallation>(shape, m_options.parentFolder,
                                                        SyntheticInstallation::Extensions(extensions));
        fs = std::make_unique<platform::wine::PrefixFileSystem>(drivesOf(fresh->prefix()));
        main = std::make_unique<HeadlessMain>(u16(SyntheticInstallation::windowsFolder()));
        // Cleared each run, so every clean starts from fresh fields that carry only the backup
        // path.
        fields = GauModule::MainFields();
        fields.cPathBackup = u16(SyntheticInstallation::windowsBackupFolder());
    };
    const Timing timing = timedFresh(prepare, [&] {
        GauModule::runClean(*fs, *main, progress, fields, GauModule::Confirmation::Given);
    });
    // Checks only the last run's tree: GAUGES keeps the used gauges and the backup holds one copy
    // per unused gauge.
    const QDir gauges(fresh->hostFolder() + u"/GAUGES"_s);
    const QDir backup(fresh->hostBackupFolder());
    check(int(gauges.entryList(QDir::Files).size()) == shape.usedGauges(), u"clean: wrong gauges left"_s);
    check(int(backup.entryList(QDir::Files).size()) == shape.unusedGauges, u"clean: wrong backup copies"_s);
    return timing;
}

void SizeBench::measureClean()
{
    m_figures.cleanUpper = timeClean(int(SyntheticInstallation::Extensions::Upper));
    m_figures.cleanLower = timeClean(int(SyntheticInstallation::Extensions::Lower));
}

void SizeBench::measureRestore()
{
    const InstallationShape &shape = m_installation.shape();
    std::unique_ptr<SyntheticInstallation> fresh;
    std::unique_ptr<platform::wine::PrefixFileSystem> fs;
    GauModule::RestoreLog log;
    const auto prepare = [&] {
        fs.reset();
        fresh = std::make_unique<SyntheticInstallation>(shape, m_options.parentFolder);
        fs = std::make_unique<platform::wine::PrefixFileSystem>(drivesOf(fresh->prefix()));
        // The clean that sets up each restore runs inside prepare, so it is not timed; the log is
        // cleared as well.
        HeadlessMain main(u16(SyntheticInstallation::windowsFolder()));
        GauModule::SilentProgress progress;
        GauModule::MainFields fields;
        fields.cPathBackup = u16(SyntheticInstallation::windowsBackupFolder());
        GauModule::runClean(*fs, main, progress, fields, GauModule::Confirmation::Given);
        log = GauModule::RestoreLog();
    };
    m_figures.restore = timedFresh(prepare, [&] {
        GauModule::restoreGauges(*fs, u16(SyntheticInstallation::windowsFolder() + u'\\'),
                                 u16(SyntheticInstallation::windowsBackupFolder()), log);
    });
    const QDir gauges(fresh->hostFolder() + u"/GAUGES"_s);
    // Every removed gauge must come back and none be skipped, which leaves all gauge files in
    // GAUGES.
    check(int(log.restored.size()) == shape.unusedGauges && log.skipped.empty(), u"restore: wrong gauges restored"_s);
    check(int(gauges.entryList(QDir::Files).size()) == shape.gaugeFiles, u"restore: wrong gauges in GAUGES"_s);
}

void SizeBench::measureCleanFloor()
{
    const InstallationShape &shape = m_installation.shape();
    std::unique_ptr<SyntheticInstallation> fresh;
    long long copied = 0;
    // A new installation is laid out before each run, so each run copies and deletes the same
    // unused gauges.
    m_figures.cleanFloor = timedFresh(
        [&] { fresh = std::make_unique<SyntheticInstallation>(shape, m_options.parentFolder); },
        [&] { copied = runCleanFloor(fresh->unusedGaugePaths(), QFile::encodeName(fresh->hostBackupFolder())); });
    // Checks only the last run: the bytes copied must equal the total size of the unused gauges.
    check(copied == fresh->unusedBytes(), u"clean floor: wrong number of bytes copied"_s);
}
