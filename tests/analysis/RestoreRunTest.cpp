#include "FixtureInstallation.h"

#include "analysis/RestoreRun.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Texts = std::vector<std::u16string>;
using Names = std::vector<std::string>;

const std::u16string kBackup = u"C:\\FS98\\Backup";

struct Skip
{
    std::u16string name;
    std::u16string heldAs;
    bool operator==(const Skip &) const = default;
};

std::vector<Skip> skipsOf(const GauModule::RestoreLog &log)
{
    std::vector<Skip> skips;
    for (const auto &skipped : log.skipped)
        skips.push_back({skipped.name, skipped.heldAs});
    return skips;
}

void PrintTo(const Skip &skip, std::ostream *os)
{
    *os << platform::toUtf8(skip.name) << " held as " << platform::toUtf8(skip.heldAs);
}

} // namespace

// Every gauge file of the backup that GAUGES lacks comes back with its bytes; whatever GAUGES holds
// under a name, in any letter case, keeps the backup's file out and is left as it is.
TEST(RestoreRun, PutsBackWhatGaugesLacksAndSkipsTheRest)
{
    FixtureInstallation fixture({{"GAUGES/Compass.gau", "c"},
                                 {"GAUGES/CLOCK.gau", "installed"},
                                 {"GAUGES/Folder.GAU/", {}},
                                 {"Backup/Clock.GAU", "saved"},
                                 {"Backup/Zulu.GAU", std::string(3000, 'z')},
                                 {"Backup/yak.gau", "y"},
                                 {"Backup/RADIO.GAU", "upper"},
                                 {"Backup/Radio.GAU", "mixed"},
                                 {"Backup/folder.GAU", "f"},
                                 {"Backup/readme.txt", "t"},
                                 {"Backup/Sub.GAU/Inner.GAU", "i"}});
    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);

    EXPECT_EQ(log.restored, (Texts{u"RADIO.GAU", u"yak.gau", u"Zulu.GAU"}));
    EXPECT_EQ(skipsOf(log), (std::vector<Skip>{{u"Clock.GAU", u"CLOCK.gau"},
                                               {u"folder.GAU", u"Folder.GAU"},
                                               {u"Radio.GAU", u"RADIO.GAU"}}));
    EXPECT_EQ(log.backupFiles, 6);
    EXPECT_EQ(fixtures::filesIn(fixture.host("GAUGES")),
              (Names{"CLOCK.gau", "Compass.gau", "RADIO.GAU", "Zulu.GAU", "yak.gau"}));
    EXPECT_EQ(fixture.read("GAUGES/CLOCK.gau"), "installed");
    EXPECT_EQ(fixture.read("GAUGES/Zulu.GAU"), std::string(3000, 'z'));
    EXPECT_EQ(fixture.read("GAUGES/RADIO.GAU"), "upper");

    GauModule::RestoreLog again;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, again);
    EXPECT_TRUE(again.restored.empty());
    EXPECT_EQ(again.skipped.size(), 6u);
}

struct RefusalCase
{
    const char *name;
    std::u16string backup;
    std::u16string says;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RestoreRefusal : public testing::TestWithParam<RefusalCase>
{
};

// Refused before anything is copied: a copy into GAUGES itself, however reached, and a name that
// GAUGES could not take.
TEST_P(RestoreRefusal, CopiesNothing)
{
    FixtureInstallation fixture({{"GAUGES/Compass.gau", "c"}, {"Backup/Zulu.GAU", "z"}});
    fixture.link("GAUGES", "Linked");
    fixture.add({{"Odd/Zulu.GAU", "z"}, {"Odd/Who?.GAU", "w"}});
    GauModule::RestoreLog log;
    try {
        GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, GetParam().backup, log);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), GetParam().says);
    }
    EXPECT_TRUE(log.restored.empty());
    EXPECT_EQ(fixtures::filesIn(fixture.host("GAUGES")), Names{"Compass.gau"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRefusal,
    testing::Values(RefusalCase{"GaugesItself", u"C:\\FS98\\gauges",
                                u"Cannot restore gauges from C:\\FS98\\gauges: It is the GAUGES folder itself"},
                    RefusalCase{"LinkToGauges", u"C:\\FS98\\Linked",
                                u"Cannot restore gauges from C:\\FS98\\Linked: It is the GAUGES folder itself"},
                    RefusalCase{"NameGaugesCannotTake", u"C:\\FS98\\Odd",
                                u"Cannot copy C:\\FS98\\GAUGES\\Who?.GAU: Invalid name"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// A copy that fails stops the run; the gauges copied before it stay, and the log names them.
TEST(RestoreRun, FailureKeepsWhatWasCopied)
{
    FixtureInstallation fixture({{"GAUGES/", {}}, {"Backup/Alt.GAU", "a"}, {"Backup/Clock.GAU", "k"}, {"Backup/Zulu.GAU", "z"}});
    const platform::ScopedFaultHook hook([](platform::FileOp op, std::u16string_view path) {
        return op == platform::FileOp::CopyWrite && path.ends_with(u"\\Clock.GAU") ? ENOSPC : 0;
    });
    GauModule::RestoreLog log;
    EXPECT_THROW(GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log), platform::PlatformError);
    EXPECT_EQ(log.restored, Texts{u"Alt.GAU"});
    EXPECT_EQ(fixtures::filesIn(fixture.host("GAUGES")), Names{"Alt.GAU"});
}
