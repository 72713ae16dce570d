/*
 * Tests GauModule::runAnalysis on small installations built by FixtureInstallation, with the
 * progress and main windows replaced by recording views that write every call into one shared
 * RecordingLog. Each test goes through run, which empties the log first, so the events and
 * messages it checks belong to that run alone. The lists colGauFiles and colGauUsed are read after
 * a run and are rebuilt by the next one. Besides the order of the steps, the tests check that an
 * analysis changes no file, lets a failure propagate, holds nothing open, never lists a hidden
 * gauge as an ordinary one and stops its count at kMaxGaugeCount.
 */
#include "FixtureInstallation.h"
#include "Fixtures.h"
#include "RecordingViews.h"
#include "Seccomp.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeInventory.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The whole message event the log holds when no listed gauge is unused, checked as one text so
// that its prompt, flags and title are all compared.
const QString kNothingToRemove =
    u"msg:There aren't gauges to remove...\rAnyway, if you want to recover some disk space, you can delete me. :-)|64|Dialtrim"_s;

// Copies the entries in the list's own order, so that a whole list can be compared at once; an
// unused gauge's entry starts with '*'.
QStringList entriesOf(const GauModule::GaugeList &list)
{
    return QStringList(list.begin(), list.end());
}

class AnalysisRun : public testing::Test
{
protected:
    // main keeps the folder RecordingMain starts with; the drive-root test builds its own main to
    // analyse another folder.
    void run(FixtureInstallation &fixture)
    {
        // Without this, events of an earlier run in the same test would be compared as well.
        log.clear();
        GauModule::runAnalysis(fixture.fs(), main, progress, fields);
    }

    // Declared before progress and main, which take a reference to it when they are built.
    RecordingLog log;
    RecordingProgress progress{log};
    RecordingMain main{log};
    GauModule::MainFields fields;
};

} // namespace

TEST_F(AnalysisRun, StepsInOrder)
{
    // The panel names "compass" in lower case and still matches Compass.GAU; Clock.gau, 2048 bytes
    // and named by no panel, is the only unused gauge.
    FixtureInstallation fixture({{u"AIRCRAFT/panel.cfg"_s, "gauge00=compass,1\r\n"},
                                 {u"GAUGES/Compass.GAU"_s, "c"},
                                 {u"GAUGES/Clock.gau"_s, QByteArray(2048, 'k')}});
    run(fixture);

    const QString found = u"text:Retrieving .GAU files information...\rFound "_s;
    // The gauge files come sorted, Clock before Compass, in both the listing and the checking
    // pass; the 2048 bytes of Clock give the "2 Kb" of the space text.
    EXPECT_EQ(log.events(),
              (QStringList{u"clearList"_s, u"space:"_s,
                           u"load"_s, u"show"_s, u"text:C:\\FS98\\AIRCRAFT\\"_s, u"refresh"_s,
                           u"hide"_s, u"unload"_s, u"mainRefresh"_s,
                           u"load"_s, u"text:Retrieving .GAU files information..."_s, u"show"_s, u"refresh"_s,
                           found + u"Clock"_s, u"refresh"_s, found + u"Compass"_s, u"refresh"_s,
                           u"text:Checking Clock"_s, u"refresh"_s, u"text:Checking Compass"_s, u"refresh"_s,
                           u"space:If you will delete unused gauges, you will free up to 2 Kb"_s,
                           u"clearList"_s, u"add:*Clock"_s, u"add:Compass"_s,
                           u"unload"_s, u"mainRefresh"_s}));
    EXPECT_EQ(fields.cPathFS98, u"C:\\FS98\\"_s);
    EXPECT_EQ(fields.nGauToClean, 1);
    // The used list keeps a name as the panel line wrote it, here in lower case.
    EXPECT_EQ(entriesOf(GauModule::colGauUsed()), QStringList{u"compass"_s});
    EXPECT_EQ(entriesOf(GauModule::colGauFiles()), (QStringList{u"*Clock"_s, u"Compass"_s}));
}

TEST_F(AnalysisRun, EveryGaugeUsedTellsSoAfterTheListIsFilled)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=Compass,1\r\ngauge01=Clock,1"},
                                 {u"GAUGES/Compass.GAU"_s, "c"},
                                 {u"GAUGES/Clock.GAU"_s, "k"}});
    run(fixture);
    EXPECT_EQ(fields.nGauToClean, 0);
    EXPECT_EQ(main.gauList, (QStringList{u"Clock"_s, u"Compass"_s}));
    EXPECT_EQ(main.spaceText, QString());
    // The message comes only after both entries are added, and the progress window is unloaded
    // after it.
    EXPECT_EQ(log.events().mid(log.events().size() - 5),
              (QStringList{u"add:Clock"_s, u"add:Compass"_s, kNothingToRemove, u"unload"_s, u"mainRefresh"_s}));
}

TEST_F(AnalysisRun, NoGaugeFiles)
{
    // An empty GAUGES folder: one message, no entry and nothing to clean.
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=Compass,1"}, {u"GAUGES/"_s, {}}});
    run(fixture);
    EXPECT_EQ(fields.nGauToClean, 0);
    EXPECT_TRUE(main.gauList.isEmpty());
    EXPECT_EQ(log.only(u"msg:"_s).size(), 1);
    EXPECT_EQ(GauModule::colGauFiles().count(), 0);
}

TEST_F(AnalysisRun, SecondRunStartsFromNothing)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=Compass,1"},
                                 {u"GAUGES/Compass.GAU"_s, "c"},
                                 {u"GAUGES/Clock.GAU"_s, "k"}});
    // Run twice on the same installation, the lists must come out equal rather than doubled.
    run(fixture);
    const QStringList first = main.gauList;
    run(fixture);
    EXPECT_EQ(main.gauList, first);
    EXPECT_EQ(entriesOf(GauModule::colGauFiles()), (QStringList{u"*Clock"_s, u"Compass"_s}));
    EXPECT_EQ(entriesOf(GauModule::colGauUsed()), QStringList{u"Compass"_s});

    // No panel here, so nothing is used and the only gauge is marked.
    FixtureInstallation other({{u"GAUGES/Other.GAU"_s, "o"}});
    run(other);
    EXPECT_EQ(main.gauList, QStringList{u"*Other"_s});
    EXPECT_EQ(GauModule::colGauUsed().count(), 0);
}

// A drive's root already ends in a backslash: it gets no second one.
TEST_F(AnalysisRun, InstallationAtADriveRoot)
{
    FixtureInstallation fixture;
    fixture.tree().add({{u"fs98root/AIRCRAFT/panel.cfg"_s, "gauge00=Compass,1"}, {u"fs98root/GAUGES/Compass.GAU"_s, "c"}});
    fixture.tree().addDrive(u'd', fixture.tree().path(u"fs98root"_s));
    // A file system whose drive D is the fs98root folder, so that the installation sits at the
    // root of D.
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(fixture.prefix()));
    RecordingMain rootMain(log, u"D:\\"_s);
    GauModule::runAnalysis(fs, rootMain, progress, fields);
    EXPECT_EQ(fields.cPathFS98, u"D:\\"_s);
    EXPECT_TRUE(log.events().contains(u"text:D:\\AIRCRAFT\\"_s));
    EXPECT_EQ(rootMain.gauList, QStringList{u"Compass"_s});
}

// An analysis reads: every file, unused, read-only, hidden or linked, stays exactly as it was.
TEST_F(AnalysisRun, ChangesNoFile)
{
    FixtureInstallation fixture({{u"AIRCRAFT/Cessna/panel.cfg"_s, "gauge00=Compass,1"},
                                 {u"AIRCRAFT/.Hidden/panel.cfg"_s, "gauge00=Clock,1"},
                                 {u"GAUGES/Compass.GAU"_s, "c"},
                                 {u"GAUGES/Clock.gau"_s, "k"},
                                 {u"GAUGES/Spare.GAU"_s, "s"},
                                 {u"GAUGES/Locked.gau"_s, "l"},
                                 {u"GAUGES/.Hidden.GAU"_s, "h"}});
    // Locked.gau can be read by its owner only, and Linked.GAU is a link to Spare.GAU; the
    // snapshot must show both unchanged.
    QFile::setPermissions(fixture.host(u"GAUGES/Locked.gau"_s), QFile::ReadOwner);
    fixture.link(fixture.host(u"GAUGES/Spare.GAU"_s), u"GAUGES/Linked.GAU"_s);
    const QString folder = fixture.host(QString());
    const QStringList before = fixtures::snapshot(folder);
    run(fixture);
    EXPECT_EQ(fields.nGauToClean, 3);
    EXPECT_EQ(fixtures::snapshot(folder), before);
}

TEST_F(AnalysisRun, FailurePropagatesAndChangesNoFile)
{
    FixtureInstallation fixture({{u"AIRCRAFT/Locked/panel.cfg"_s, "gauge00=Compass,1"}, {u"GAUGES/Compass.GAU"_s, "c"}});
    // The hook fails every listing of a path holding "Locked" with EACCES and lets every other
    // call through by returning 0.
    platform::ScopedFaultHook hook([](platform::FileOp op, const QString &path) {
        return op == platform::FileOp::List && path.contains(u"Locked"_s) ? EACCES : 0;
    });
    const QStringList before = fixtures::snapshot(fixture.host(QString()));
    EXPECT_THROW(run(fixture), platform::PlatformError);
    EXPECT_EQ(fixtures::snapshot(fixture.host(QString())), before);
    // The error comes out of the run before the gauge list is filled, so no add event is recorded.
    EXPECT_TRUE(log.only(u"add:"_s).isEmpty());
}

// Once "Test" is over nothing below the installation is held open, so its disk can be unmounted;
// the list keeps its names, and a file it listed is no longer acted on.
TEST_F(AnalysisRun, HoldsNothingOpenOnceItEnds)
{
    // Ghost is named by the panel but has no file, so it must come back from MissingGauges.
    FixtureInstallation fixture({{u"AIRCRAFT/Cessna/panel.cfg"_s, "gauge00=Compass,1\r\ngauge01=Ghost,1"},
                                 {u"GAUGES/Compass.GAU"_s, "c"},
                                 {u"GAUGES/Clock.gau"_s, "k"}});
    run(fixture);
    // Joined into one string so that a failure prints every path still held open.
    EXPECT_EQ(fixtures::openBelow(fixture.host(QString())).join(u' ').toStdString(), "");
    EXPECT_EQ(entriesOf(GauModule::colGauFiles()), (QStringList{u"*Clock"_s, u"Compass"_s}));
    EXPECT_EQ(GauModule::MissingGauges(GauModule::colGauFiles(), GauModule::colGauUsed()), QStringList{u"Ghost"_s});
    // Per the expected message, file(1) reaches Clock.gau here; measuring it after the run must
    // throw instead of opening it again.
    try {
        (void)fixture.fs().fileLength(GauModule::colGauFiles().file(1));
        ADD_FAILURE() << "a file of an ended run was measured";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot get the length of C:\\FS98\\GAUGES\\Clock.gau: The run that listed it has ended"_s);
    }
    EXPECT_EQ(fixtures::openBelow(fixture.host(QString())).join(u' ').toStdString(), "");
}

// Where a sandbox refuses the call that reads a file's hidden and system bits relative to its
// folder, they are read by path; where every way is refused, the analysis stops rather than list a
// hidden gauge as an ordinary one.
struct RefusedCallsCase
{
    // Case name, printed by PrintTo and used as the test's name.
    const char *name;
    // The calls refused while the analysis runs, each failing with error.
    std::vector<long> refused;
    int error;
    std::string outcome; // the list of gauge files, or the failure
};

// Makes gtest print a case by its name rather than by its bytes.
void PrintTo(const RefusedCallsCase &c, std::ostream *out)
{
    *out << c.name;
}

class AnalysisRunRefused : public AnalysisRun, public testing::WithParamInterface<RefusedCallsCase>
{
};

TEST_P(AnalysisRunRefused, NeverListsAHiddenGaugeAsAnOrdinaryOne)
{
    FixtureInstallation fixture({{u"AIRCRAFT/Cessna/panel.cfg"_s, "gauge00=Compass,1"},
                                 {u"GAUGES/Compass.GAU"_s, "c"},
                                 {u"GAUGES/Clock.gau"_s, "k"},
                                 {u"GAUGES/Secret.GAU"_s, "hidden"}});
    // Where stored attributes cannot be written, the case is skipped rather than failed.
    if (!fixture.storeAttributes(u"GAUGES/Secret.GAU"_s, "0x2"))
        GTEST_SKIP() << "the file system refuses extended attributes here";
    // The failure is caught inside, so a run that stops and one that goes through both give an
    // outcome string to compare.
    const std::string outcome = runWithCallsRefused(GetParam().refused, GetParam().error, [&] {
        try {
            run(fixture);
        } catch (const platform::PlatformError &error) {
            return error.message().toStdString();
        }
        return entriesOf(GauModule::colGauFiles()).join(u' ').toStdString();
    });
    EXPECT_EQ(outcome, GetParam().outcome);
    // In every case the analysis leaves Secret.GAU in place.
    EXPECT_TRUE(QFile::exists(fixture.host(u"GAUGES/Secret.GAU"_s)));
}

// While one way of reading the attributes is left, Secret.GAU stays out of the list; with both
// refused the run stops, and the message names the panel file.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalysisRunRefused,
    testing::Values(
        RefusedCallsCase{"NoneRefused", {}, EPERM, "*Clock Compass"},
        RefusedCallsCase{"RelativeReadNotPermitted", {getxattratCall()}, EPERM, "*Clock Compass"},
        RefusedCallsCase{"RelativeReadFailing", {getxattratCall()}, EIO, "*Clock Compass"},
        RefusedCallsCase{"EveryReadNotPermitted", {getxattratCall(), getxattrCall()}, EPERM,
                         "Cannot read attributes of C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg: Operation not permitted"},
        RefusedCallsCase{"EveryReadDenied", {getxattratCall(), getxattrCall()}, EACCES,
                         "Cannot read attributes of C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg: Permission denied"}),
    [](const testing::TestParamInfo<RefusedCallsCase> &info) { return std::string(info.param.name); });

// The count is 16 bits: past 32767 it stops, says so, and the marks still name every unused gauge.
TEST_F(AnalysisRun, CountStopsAt32767AndSaysSo)
{
    // No panel, so every gauge written below is unused.
    FixtureInstallation fixture({{u"AIRCRAFT/"_s, {}}});
    // One more than 32767, the largest count the field takes.
    constexpr int n = 32768;
    for (int i = 0; i < n; ++i)
        fixture.tree().writeFile(u"prefix/drive_c/FS98/GAUGES/G"_s + QString::number(i) + u".GAU"_s, {});
    run(fixture);
    // The field stops at kMaxGaugeCount while the marks still cover all 32768 gauges.
    EXPECT_EQ(fields.nGauToClean, GauModule::kMaxGaugeCount);
    EXPECT_EQ(GauModule::markedCount(GauModule::colGauFiles()), n);
    const QStringList messages = log.only(u"msg:"_s);
    // Exactly one message, and it gives the real count rather than the stopped one.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(u"32768 gauges are unused"_s)) << messages.first().toStdString();
}
