#include "FixtureInstallation.h"
#include "Fixtures.h"
#include "RecordingViews.h"
#include "Seccomp.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeInventory.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace std::string_literals;

namespace {

using Texts = std::vector<std::u16string>;

const std::u16string kNothingToRemove =
    u"msg:There aren't gauges to remove...\rAnyway, if you want to recover some disk space, you can delete me. :-)|64|Dialtrim";

Texts entriesOf(const GauModule::GaugeList &list)
{
    return Texts(list.begin(), list.end());
}

bool holds(const Texts &texts, std::u16string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class AnalysisRun : public testing::Test
{
protected:
    void run(FixtureInstallation &fixture)
    {
        log.clear();
        GauModule::runAnalysis(fixture.fs(), main, progress, fields);
    }

    RecordingLog log;
    RecordingProgress progress{log};
    RecordingMain main{log};
    GauModule::MainFields fields;
};

} // namespace

TEST_F(AnalysisRun, StepsInOrder)
{
    FixtureInstallation fixture({{"AIRCRAFT/panel.cfg", "gauge00=compass,1\r\n"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.gau", std::string(2048, 'k')}});
    run(fixture);

    const std::u16string found = u"text:Retrieving .GAU files information...\rFound ";
    EXPECT_EQ(log.events(),
              (Texts{u"clearList", u"space:",
                     u"load", u"show", u"text:C:\\FS98\\AIRCRAFT\\", u"refresh",
                     u"hide", u"unload", u"mainRefresh",
                     u"load", u"text:Retrieving .GAU files information...", u"show", u"refresh",
                     found + u"Clock", u"refresh", found + u"Compass", u"refresh",
                     u"text:Checking Clock", u"refresh", u"text:Checking Compass", u"refresh",
                     u"space:If you will delete unused gauges, you will free up to 2 Kb",
                     u"clearList", u"add:*Clock", u"add:Compass",
                     u"unload", u"mainRefresh"}));
    EXPECT_EQ(fields.cPathFS98, u"C:\\FS98\\");
    EXPECT_EQ(fields.nGauToClean, 1);
    EXPECT_EQ(entriesOf(GauModule::colGauUsed()), Texts{u"compass"});
    EXPECT_EQ(entriesOf(GauModule::colGauFiles()), (Texts{u"*Clock", u"Compass"}));
}

TEST_F(AnalysisRun, EveryGaugeUsedTellsSoAfterTheListIsFilled)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=Compass,1\r\ngauge01=Clock,1"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.GAU", "k"}});
    run(fixture);
    EXPECT_EQ(fields.nGauToClean, 0);
    EXPECT_EQ(main.gauList, (Texts{u"Clock", u"Compass"}));
    EXPECT_EQ(main.spaceText, u"");
    EXPECT_EQ(Texts(log.events().end() - 5, log.events().end()),
              (Texts{u"add:Clock", u"add:Compass", kNothingToRemove, u"unload", u"mainRefresh"}));
}

TEST_F(AnalysisRun, NoGaugeFiles)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=Compass,1"}, {"GAUGES/", {}}});
    run(fixture);
    EXPECT_EQ(fields.nGauToClean, 0);
    EXPECT_TRUE(main.gauList.empty());
    EXPECT_EQ(log.only(u"msg:").size(), 1u);
    EXPECT_EQ(GauModule::colGauFiles().count(), 0);
}

TEST_F(AnalysisRun, SecondRunStartsFromNothing)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=Compass,1"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.GAU", "k"}});
    run(fixture);
    const Texts first = main.gauList;
    run(fixture);
    EXPECT_EQ(main.gauList, first);
    EXPECT_EQ(entriesOf(GauModule::colGauFiles()), (Texts{u"*Clock", u"Compass"}));
    EXPECT_EQ(entriesOf(GauModule::colGauUsed()), Texts{u"Compass"});

    FixtureInstallation other({{"GAUGES/Other.GAU", "o"}});
    run(other);
    EXPECT_EQ(main.gauList, Texts{u"*Other"});
    EXPECT_EQ(GauModule::colGauUsed().count(), 0);
}

// A drive's root already ends in a backslash: it gets no second one.
TEST_F(AnalysisRun, InstallationAtADriveRoot)
{
    FixtureInstallation fixture;
    fixture.tree().add({{"fs98root/AIRCRAFT/panel.cfg", "gauge00=Compass,1"}, {"fs98root/GAUGES/Compass.GAU", "c"}});
    platform::WinFileSystem &fs = fixture.addDrive('d', "fs98root");
    RecordingMain rootMain(log, u"D:\\");
    GauModule::runAnalysis(fs, rootMain, progress, fields);
    EXPECT_EQ(fields.cPathFS98, u"D:\\");
    EXPECT_TRUE(holds(log.events(), u"text:D:\\AIRCRAFT\\"));
    EXPECT_EQ(rootMain.gauList, Texts{u"Compass"});
}

// An analysis reads: every file, unused, read-only, hidden or linked, stays exactly as it was.
TEST_F(AnalysisRun, ChangesNoFile)
{
    FixtureInstallation fixture({{"AIRCRAFT/Cessna/panel.cfg", "gauge00=Compass,1"},
                                 {"AIRCRAFT/.Hidden/panel.cfg", "gauge00=Clock,1"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.gau", "k"},
                                 {"GAUGES/Spare.GAU", "s"},
                                 {"GAUGES/Locked.gau", "l"},
                                 {"GAUGES/.Hidden.GAU", "h"}});
    fixture.setPermissions("GAUGES/Locked.gau", S_IRUSR);
    fixture.link(fixture.host("GAUGES/Spare.GAU"), "GAUGES/Linked.GAU");
    const std::string folder = fixture.host({});
    const std::vector<std::string> before = fixtures::snapshot(folder);
    run(fixture);
    EXPECT_EQ(fields.nGauToClean, 3);
    EXPECT_EQ(fixtures::snapshot(folder), before);
}

TEST_F(AnalysisRun, FailurePropagatesAndChangesNoFile)
{
    FixtureInstallation fixture({{"AIRCRAFT/Locked/panel.cfg", "gauge00=Compass,1"}, {"GAUGES/Compass.GAU", "c"}});
    platform::ScopedFaultHook hook([](platform::FileOp op, std::u16string_view path) {
        return op == platform::FileOp::List && path.find(u"Locked") != std::u16string_view::npos ? EACCES : 0;
    });
    const std::vector<std::string> before = fixtures::snapshot(fixture.host({}));
    EXPECT_THROW(run(fixture), platform::PlatformError);
    EXPECT_EQ(fixtures::snapshot(fixture.host({})), before);
    EXPECT_TRUE(log.only(u"add:").empty());
}

// Once "Test" is over nothing below the installation is held open, so its disk can be unmounted;
// the list keeps its names, and a file it listed is no longer acted on.
TEST_F(AnalysisRun, HoldsNothingOpenOnceItEnds)
{
    FixtureInstallation fixture({{"AIRCRAFT/Cessna/panel.cfg", "gauge00=Compass,1\r\ngauge01=Ghost,1"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.gau", "k"}});
    run(fixture);
    EXPECT_EQ(fixtures::openBelow(fixture.host({})), std::vector<std::string>());
    EXPECT_EQ(entriesOf(GauModule::colGauFiles()), (Texts{u"*Clock", u"Compass"}));
    EXPECT_EQ(GauModule::MissingGauges(GauModule::colGauFiles(), GauModule::colGauUsed()), Texts{u"Ghost"});
    try {
        (void)fixture.fs().fileLength(GauModule::colGauFiles().file(1));
        ADD_FAILURE() << "a file of an ended run was measured";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot get the length of C:\\FS98\\GAUGES\\Clock.gau: The run that listed it has ended");
    }
    EXPECT_EQ(fixtures::openBelow(fixture.host({})), std::vector<std::string>());
}

// Where a sandbox refuses the call that reads a file's hidden and system bits relative to its
// folder, they are read by path; where every way is refused, the analysis stops rather than list a
// hidden gauge as an ordinary one.
struct RefusedCallsCase
{
    const char *name;
    std::vector<long> refused;
    int error;
    std::string outcome; // the list of gauge files, or the failure
};

void PrintTo(const RefusedCallsCase &c, std::ostream *out)
{
    *out << c.name;
}

class AnalysisRunRefused : public AnalysisRun, public testing::WithParamInterface<RefusedCallsCase>
{
};

TEST_P(AnalysisRunRefused, NeverListsAHiddenGaugeAsAnOrdinaryOne)
{
    FixtureInstallation fixture({{"AIRCRAFT/Cessna/panel.cfg", "gauge00=Compass,1"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.gau", "k"},
                                 {"GAUGES/Secret.GAU", "hidden"}});
    if (!fixture.storeAttributes("GAUGES/Secret.GAU", "0x2"))
        GTEST_SKIP() << "the file system refuses extended attributes here";
    const std::string outcome = runWithCallsRefused(GetParam().refused, GetParam().error, [&] {
        try {
            run(fixture);
        } catch (const platform::PlatformError &error) {
            return platform::toUtf8(error.message());
        }
        std::string names;
        for (const std::u16string &entry : entriesOf(GauModule::colGauFiles()))
            names += (names.empty() ? "" : " ") + platform::toUtf8(entry);
        return names;
    });
    EXPECT_EQ(outcome, GetParam().outcome);
    EXPECT_TRUE(fixture.exists("GAUGES/Secret.GAU"));
}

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
    FixtureInstallation fixture({{"AIRCRAFT/", {}}});
    constexpr int n = 32768;
    for (int i = 0; i < n; ++i)
        fixture.writeFile("GAUGES/G" + std::to_string(i) + ".GAU", {});
    run(fixture);
    EXPECT_EQ(fields.nGauToClean, GauModule::kMaxGaugeCount);
    EXPECT_EQ(GauModule::markedCount(GauModule::colGauFiles()), n);
    const Texts messages = log.only(u"msg:");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().starts_with(u"32768 gauges are unused")) << platform::toUtf8(messages.front());
}
