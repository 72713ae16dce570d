// Restores where only the Linux build can lay the case out: case twins in the backup, links, pipes,
// sockets, names Windows forbids, and names that are not UTF-8.
#include "Fixtures.h"
#include "RestoreRunFixture.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using namespace restorerun;

namespace {

const std::u16string kBackup = u"C:\\FS98\\Backup";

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
    GauModule::restoreGauges(fixture.fs(), fixture.root(), kBackup, log);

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
    GauModule::restoreGauges(fixture.fs(), fixture.root(), kBackup, again);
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
        GauModule::restoreGauges(fixture.fs(), fixture.root(), GetParam().backup, log);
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

// Whatever GAUGES holds under a backup gauge's name, in any letter case and of whatever kind, keeps
// that gauge out: the plan sees it before the first copy, so the others still come back.
namespace {

enum class Holder { DanglingLink, LinkToADevice, Pipe, Socket, Folder, HiddenFile, SystemFile };

struct HeldCase
{
    const char *name;
    Holder holder; // what GAUGES holds under the name CLOCK.GAU
};

void PrintTo(const HeldCase &c, std::ostream *os)
{
    *os << c.name;
}

class RestoreHeldName : public testing::TestWithParam<HeldCase>
{
};

} // namespace

TEST_P(RestoreHeldName, KeepsTheGaugeOutAndRestoresTheRest)
{
    FixtureInstallation fixture({{"GAUGES/Compass.GAU", "c"}, {"Backup/Clock.GAU", "saved"}, {"Backup/Zulu.GAU", "z"}});
    const std::string held = fixture.host("GAUGES/CLOCK.GAU");
    switch (GetParam().holder) {
    case Holder::DanglingLink:
        fixture.link(fixture.host("Nowhere.GAU"), "GAUGES/CLOCK.GAU");
        break;
    case Holder::LinkToADevice:
        fixture.link("/dev/null", "GAUGES/CLOCK.GAU");
        break;
    case Holder::Pipe:
        ASSERT_EQ(::mkfifo(held.c_str(), 0644), 0);
        break;
    case Holder::Socket:
        ASSERT_EQ(::mknod(held.c_str(), S_IFSOCK | 0644, 0), 0);
        break;
    case Holder::Folder:
        fixture.add({{"GAUGES/CLOCK.GAU/", {}}});
        break;
    case Holder::HiddenFile:
    case Holder::SystemFile:
        fixture.add({{"GAUGES/CLOCK.GAU", "installed"}});
        if (!fixture.storeAttributes("GAUGES/CLOCK.GAU", GetParam().holder == Holder::HiddenFile ? "0x2" : "0x4"))
            GTEST_SKIP() << "the file system refuses extended attributes";
        break;
    }
    struct stat before {};
    ASSERT_EQ(::lstat(held.c_str(), &before), 0);

    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), fixture.root(), kBackup, log);
    EXPECT_EQ(log.restored, Texts{u"Zulu.GAU"});
    EXPECT_EQ(skipsOf(log), (std::vector<Skip>{{u"Clock.GAU", u"CLOCK.GAU"}}));
    struct stat after {};
    ASSERT_EQ(::lstat(held.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fixture.read("GAUGES/Zulu.GAU"), "z");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestoreHeldName,
                         testing::Values(HeldCase{"DanglingLink", Holder::DanglingLink},
                                         HeldCase{"LinkToADevice", Holder::LinkToADevice}, HeldCase{"Pipe", Holder::Pipe},
                                         HeldCase{"Socket", Holder::Socket}, HeldCase{"Folder", Holder::Folder},
                                         HeldCase{"HiddenFile", Holder::HiddenFile},
                                         HeldCase{"SystemFile", Holder::SystemFile}),
                         [](const testing::TestParamInfo<HeldCase> &info) { return std::string(info.param.name); });

// A name that is not UTF-8 comes back under its own bytes, never under the bytes of what it shows.
TEST(RestoreRun, NamesThatAreNotUtf8KeepTheirBytes)
{
    FixtureInstallation fixture({{"GAUGES/", {}}, {"Backup/Lat\xE9.GAU", "lat"}, {"Backup/Cut\xE2\x82.GAU", "cut"}});
    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), fixture.root(), kBackup, log);
    EXPECT_EQ(log.restored, (Texts{u"Cut\uFFFD.GAU", u"Lat\uFFFD.GAU"}));
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host("GAUGES")), (Names{"Cut\xE2\x82.GAU", "Lat\xE9.GAU"}));
    EXPECT_EQ(fixture.read("GAUGES/Lat\xE9.GAU"), "lat");

    // Other bytes that show alike are the same name to Windows: that gauge is held.
    FixtureInstallation other({{"GAUGES/LAT\xE8.GAU", "installed"}, {"Backup/Lat\xE9.GAU", "lat"}});
    GauModule::RestoreLog again;
    GauModule::restoreGauges(other.fs(), other.root(), kBackup, again);
    EXPECT_TRUE(again.restored.empty());
    EXPECT_EQ(skipsOf(again), (std::vector<Skip>{{u"Lat\uFFFD.GAU", u"LAT\uFFFD.GAU"}}));
    EXPECT_EQ(fixtures::hostNamesIn(other.host("GAUGES")), Names{"LAT\xE8.GAU"});
}

