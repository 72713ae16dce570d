#include "FixtureInstallation.h"
#include "Fixtures.h"
#include "RecordingViews.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeInventory.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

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
