#include "CleanRunFixture.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cleanrun;

TEST_F(CleanRun, WithBackupCopiesEveryMarkedGaugeThenDeletesThem)
{
    fields.cPathBackup = fixture.windows("Backup");
    Names backupAtFirstDelete;
    Texts attributesSet;
    platform::ScopedFaultHook observer([&](platform::FileOp op, std::u16string_view path) {
        if (op == platform::FileOp::Delete && backupAtFirstDelete.empty())
            backupAtFirstDelete = filesIn("Backup");
        if (op == platform::FileOp::SetAttributes)
            attributesSet.emplace_back(path);
        return 0;
    });
    run();

    EXPECT_EQ(log.events().front(), kQuestion);
    EXPECT_EQ(afterAnalysis(),
              (Texts{u"load", u"show",
                     u"text:Saving gauge Clock", u"refresh", u"text:Saving gauge Radio", u"refresh",
                     u"unload", u"load", u"show",
                     u"text:Deleting gauge Clock", u"refresh", u"text:Deleting gauge Radio", u"refresh",
                     u"unload", kComplete, u"clearList", u"space:"}));
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});
    EXPECT_EQ(filesIn("Backup"), (Names{"Clock.GAU", "Radio.GAU"}));
    EXPECT_EQ(backupAtFirstDelete, (Names{"Clock.GAU", "Radio.GAU"}));
    EXPECT_EQ(fixture.read("Backup/Clock.GAU"), "clock bytes");
    EXPECT_EQ(fixture.read("Backup/Radio.GAU"), std::string(5000, 'r'));
    // Only the read-only gauge has its attributes cleared.
    EXPECT_EQ(attributesSet, Texts{fixture.windows("GAUGES/Radio.GAU")});
    // The marks stay; only the list box and the space text are emptied.
    EXPECT_EQ(entriesOf(GauModule::colGauFiles()), (Texts{u"*Clock", u"Compass", u"*Radio"}));
    EXPECT_TRUE(main.gauList.empty());
    EXPECT_EQ(main.spaceText, u"");
    EXPECT_EQ(fields.nGauToClean, 2);
}

TEST_F(CleanRun, WithoutBackupDeletesOnly)
{
    run();
    EXPECT_EQ(afterAnalysis(),
              (Texts{u"load", u"show",
                     u"text:Deleting gauge Clock", u"refresh", u"text:Deleting gauge Radio", u"refresh",
                     u"unload", kComplete, u"clearList", u"space:"}));
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});
    EXPECT_TRUE(filesIn("Backup").empty());
}

TEST_F(CleanRun, AnswerNoDoesNothing)
{
    AnsweringMain refusing(log, Msg::AnswerNo, fixture.folder());
    fields.cPathBackup = fixture.windows("Backup");
    GauModule::runClean(fixture.fs(), refusing, progress, fields);
    EXPECT_EQ(log.events(), Texts{kQuestion});
    EXPECT_EQ(gauges(), (Names{"Clock.gau", "Compass.GAU", "Radio.GAU"}));
    EXPECT_TRUE(filesIn("Backup").empty());
    EXPECT_EQ(fields.cPathFS98, u"");
}

TEST_F(CleanRun, AnAnswerGivenBeforehandAsksNothing)
{
    run(GauModule::Confirmation::Given);
    EXPECT_FALSE(holds(log.events(), kQuestion));
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});
}

TEST_F(CleanRun, SecondRunFindsNothingAndStopsAfterTheAnalysis)
{
    run();
    run();
    EXPECT_EQ(log.only(u"msg:").size(), 2u); // the question and the analysis's own message
    EXPECT_TRUE(log.only(u"msg:").back().starts_with(u"There aren't gauges to remove..."));
    EXPECT_EQ(afterAnalysis(), Texts{});
    EXPECT_EQ(main.gauList, Texts{u"Compass"});
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});
}

// Once the run is over nothing below the installation or the backup folder is held open.
TEST_F(CleanRun, HoldsNothingOpenOnceItEnds)
{
    fields.cPathBackup = fixture.windows("Backup");
    run();
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});
    EXPECT_EQ(fixtures::openBelow(fixture.tree().root()), Names());
}

// --- a clean run under change --------------------------------------------------------------------

// Rewritten after its copy was made, a gauge is kept: the copy does not hold what it holds now.
TEST_F(CleanRun, GaugeChangedAfterItsCopyIsKept)
{
    fields.cPathBackup = fixture.windows("Backup");
    const auto hook = atFirstDelete(u"Clock.gau", [&] { fixture.add({{"GAUGES/Clock.gau", "newer clock"}}); });
    try {
        run();
        FAIL() << "the clean run went through";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot delete " + fixture.windows("GAUGES/Clock.gau")
                                       + u": It changed after its backup copy was made");
    }
    EXPECT_EQ(fixture.read("GAUGES/Clock.gau"), "newer clock");
    EXPECT_EQ(fixture.read("Backup/Clock.GAU"), "clock bytes");
}

TEST_F(CleanRun, GaugeChangedAfterTheAnalysisIsKeptWithoutBackup)
{
    const auto hook = atFirstDelete(u"Clock.gau", [&] { fixture.add({{"GAUGES/Clock.gau", "newer clock"}}); });
    EXPECT_THROW(run(), platform::PlatformError);
    EXPECT_EQ(fixture.read("GAUGES/Clock.gau"), "newer clock");
    EXPECT_EQ(gauges(), (Names{"Clock.gau", "Compass.GAU", "Radio.GAU"}));
}

