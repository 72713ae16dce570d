#include "FixtureInstallation.h"

#include "analysis/RestoreRun.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <sys/stat.h>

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
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);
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
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);
    EXPECT_EQ(log.restored, (Texts{u"Cut\uFFFD.GAU", u"Lat\uFFFD.GAU"}));
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host("GAUGES")), (Names{"Cut\xE2\x82.GAU", "Lat\xE9.GAU"}));
    EXPECT_EQ(fixture.read("GAUGES/Lat\xE9.GAU"), "lat");

    // Other bytes that show alike are the same name to Windows: that gauge is held.
    FixtureInstallation other({{"GAUGES/LAT\xE8.GAU", "installed"}, {"Backup/Lat\xE9.GAU", "lat"}});
    GauModule::RestoreLog again;
    GauModule::restoreGauges(other.fs(), FixtureInstallation::root, kBackup, again);
    EXPECT_TRUE(again.restored.empty());
    EXPECT_EQ(skipsOf(again), (std::vector<Skip>{{u"Lat\uFFFD.GAU", u"LAT\uFFFD.GAU"}}));
    EXPECT_EQ(fixtures::hostNamesIn(other.host("GAUGES")), Names{"LAT\xE8.GAU"});
}

// Thousands of backup gauges against a GAUGES of thousands: GAUGES is listed once for the whole
// plan, not once a name, and each name gets the answer a search of its own would give.
TEST(RestoreRun, ManyNamesAreLookedUpInOneReadingOfGauges)
{
    constexpr int installed = 3000;
    constexpr int fresh = 60;
    FixtureInstallation fixture({{"GAUGES/", {}}, {"Backup/", {}}});
    const auto name = [](const char *stem, int i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%04d.GAU", stem, i);
        return std::string(text);
    };
    for (int i = 0; i < installed; ++i) {
        fixture.writeFile("GAUGES/" + name("Gau", i), {});
        // Every second one saved in another letter case, every third one not saved at all.
        if (i % 3 != 0)
            fixture.writeFile("Backup/" + name(i % 2 ? "GAU" : "gau", i), {});
    }
    Texts expected;
    for (int i = 0; i < fresh; ++i) {
        fixture.writeFile("Backup/" + name("New", i), std::to_string(i));
        expected.push_back(platform::fromUtf8(name("New", i)));
    }
    int gaugesListed = 0;
    const platform::ScopedFaultHook counter([&](platform::FileOp op, std::u16string_view path) {
        if (op == platform::FileOp::List && path == u"C:\\FS98\\GAUGES\\")
            ++gaugesListed;
        return 0;
    });
    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);

    EXPECT_EQ(gaugesListed, 1);
    EXPECT_EQ(log.restored, expected);
    EXPECT_EQ(log.backupFiles, installed - installed / 3 + fresh);
    ASSERT_EQ(log.skipped.size(), std::size_t(installed - installed / 3));
    for (const auto &skipped : log.skipped) {
        const int i = std::stoi(platform::toUtf8(skipped.name.substr(3, 4)));
        EXPECT_EQ(platform::toUtf8(skipped.name), name(i % 2 ? "GAU" : "gau", i));
        EXPECT_EQ(platform::toUtf8(skipped.heldAs), name("Gau", i));
    }
    EXPECT_EQ(fixtures::filesIn(fixture.host("GAUGES")).size(), std::size_t(installed + fresh));
    EXPECT_EQ(fixture.read("GAUGES/New0042.GAU"), "42");
}
