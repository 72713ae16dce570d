#include "SizeBench.h"

#include "HeadlessMain.h"
#include "PosixFloor.h"
#include "SyntheticInstallation.h"
#include "WindowedAnalysis.h"

#include "analysis/AnalysisRun.h"
#include "analysis/SilentProgress.h"
#include "analysis/GaugeInventory.h"
#include "platform/WinFileSystem.h"

#include <QFile>

#include <algorithm>

namespace {

// Every panel names one gauge that is not installed, one of 97 names.
int expectedUsedNames(const InstallationShape &shape)
{
    return shape.usedGauges() + std::min(shape.aircraft(), 97);
}

qint16 expectedCount(const InstallationShape &shape)
{
    return qint16(std::min(shape.unusedGauges, int(GauModule::kMaxGaugeCount)));
}

} // namespace

SizeBench::SizeBench(const SyntheticInstallation &installation, const BenchOptions &options, SizeFigures &figures)
    : m_installation(installation), m_options(options), m_figures(figures)
{
}

void SizeBench::check(bool holds, const QString &problem)
{
    if (!holds)
        m_figures.problems.append(problem);
}

void SizeBench::checkSpaceText(const QString &what, const QString &text)
{
    const QString expected = GauModule::spaceText(m_installation.unusedBytes());
    check(text == expected, what + QStringLiteral(": space text \"") + text + QStringLiteral("\", not \"") +
                                expected + QLatin1Char('"'));
}

Timing SizeBench::timed(const std::function<void()> &work) const
{
    return timeRuns(m_options.warmUps, m_options.runs, work);
}

void SizeBench::measureAnalysis()
{
    const InstallationShape &shape = m_installation.shape();
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(m_installation.prefix()));
    HeadlessMain main(SyntheticInstallation::windowsFolder());
    GauModule::SilentProgress progress;
    GauModule::MainFields fields;
    m_figures.analysis = timed([&] { GauModule::runAnalysis(fs, main, progress, fields); });
    m_figures.peakAfterAnalysisKb = selfPeakKilobytes();

    check(fields.nGauToClean == expectedCount(shape), QStringLiteral("analysis: wrong count of unused gauges"));
    check(GauModule::colGauFiles().count() == shape.gaugeFiles, QStringLiteral("analysis: wrong number of gauge files"));
    check(GauModule::markedCount(GauModule::colGauFiles()) == shape.unusedGauges,
          QStringLiteral("analysis: wrong number of marked gauges"));
    check(GauModule::colGauUsed().count() == expectedUsedNames(shape), QStringLiteral("analysis: wrong number of used names"));
    check(main.gauListCount() == shape.gaugeFiles && main.messages() == 0,
          QStringLiteral("analysis: wrong gauge list or a message box"));
    checkSpaceText(QStringLiteral("analysis"), main.spaceText());
}

void SizeBench::measureFloor()
{
    const QByteArray folder = QFile::encodeName(m_installation.hostFolder());
    FloorWork work;
    m_figures.floor = timed([&] { work = runPosixFloor(folder, m_installation.unusedGaugePaths()); });

    const InstallationShape &shape = m_installation.shape();
    check(work.gaugeEntries == shape.gaugeFiles + 2, QStringLiteral("floor: wrong number of GAUGES entries"));
    check(work.folders == 1 + shape.groups + shape.aircraft(), QStringLiteral("floor: wrong number of folders"));
    check(work.unusedBytes == m_installation.unusedBytes(), QStringLiteral("floor: wrong length of unused gauges"));
}

void SizeBench::measureWindow()
{
    WindowedAnalysis window(m_installation.prefix());
    check(window.dirPath() == SyntheticInstallation::windowsFolder(),
          QStringLiteral("window: opened on ") + window.dirPath());
    m_figures.window = timed([&] { window.analyse(); });
    m_figures.peakAfterWindowKb = selfPeakKilobytes();

    check(window.gauListCount() == m_installation.shape().gaugeFiles, QStringLiteral("window: wrong GauList count"));
    check(window.messages().isEmpty(), QStringLiteral("window: message box: ") + window.messages().value(0));
    checkSpaceText(QStringLiteral("window"), window.spaceText());
}

void SizeBench::measureReport()
{
    if (m_options.reportProgram.isEmpty() || !QFile::exists(m_options.reportProgram)) {
        m_figures.problems.append(QStringLiteral("report: no dialtrim-report at \"") + m_options.reportProgram +
                                  QLatin1Char('"'));
        return;
    }
    m_figures.report = runChild(m_options.reportProgram, {m_installation.hostFolder()},
                                QStringLiteral("WINEPREFIX=") + m_installation.prefix());
    check(m_figures.report && m_figures.report->exitStatus == 0, QStringLiteral("report: dialtrim-report failed"));
}
