#include "AnalysisRunFixture.h"
#include "Fixtures.h"

#include "analysis/GaugeInventory.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace analysisrun;

TEST_F(AnalysisRun, StepsInOrder)
{
    FixtureInstallation fixture({{"AIRCRAFT/panel.cfg", "gauge00=compass,1\r\n"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.gau", std::string(2048, 'k')}});
    run(fixture);

    const std::u16string found = u"text:Retrieving .GAU files information...\rFound ";
    EXPECT_EQ(log.events(),
              (Texts{u"clearList", u"space:",
                     u"load", u"show", u"text:" + fixture.root() + u"AIRCRAFT\\", u"refresh",
                     u"hide", u"unload", u"mainRefresh",
                     u"load", u"text:Retrieving .GAU files information...", u"show", u"refresh",
                     found + u"Clock", u"refresh", found + u"Compass", u"refresh",
                     u"text:Checking Clock", u"refresh", u"text:Checking Compass", u"refresh",
                     u"space:If you will delete unused gauges, you will free up to 2 Kb",
                     u"clearList", u"add:*Clock", u"add:Compass",
                     u"unload", u"mainRefresh"}));
    EXPECT_EQ(fields.cPathFS98, fixture.root());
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
        EXPECT_EQ(error.message(),
                  u"Cannot get the length of " + fixture.windows("GAUGES/Clock.gau") + u": The run that listed it has ended");
    }
    EXPECT_EQ(fixtures::openBelow(fixture.host({})), std::vector<std::string>());
}

// The count is 16 bits: past 32767 it stops, says so, and the marks still name every unused gauge.
TEST_F(AnalysisRun, CountStopsAt32767AndSaysSo)
{
    if (fixtures::underWine())
        GTEST_SKIP() << "Wine takes minutes to make 32768 files in one folder";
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
