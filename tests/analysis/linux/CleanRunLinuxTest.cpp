// The clean run where only the Linux build can lay the case out: names that are bytes, case twins,
// names Windows forbids, links, pipes and devices, drives of the Wine prefix, permission bits and
// stored attributes, and signals.
#include "CleanRunFixture.h"

#include "analysis/RestoreRun.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace cleanrun;

namespace {

bool isLink(const std::string &hostPath)
{
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The stored attribute word of a file, as user.DOSATTRIB holds it ("" when none is stored).
std::string storedWord(const std::string &hostPath)
{
    char word[16] = {};
    const ssize_t length = ::getxattr(hostPath.c_str(), "user.DOSATTRIB", word, sizeof word - 1);
    return length < 0 ? std::string() : std::string(word, std::size_t(length));
}

} // namespace

// A drive's root already ends in its backslash: the copy goes to D:\Clock.GAU, not D:\\Clock.GAU.
TEST_F(CleanRun, BackupAtADriveRoot)
{
    fixture.tree().makeFolder("d");
    platform::WinFileSystem &fs = fixture.addDrive('d', "d");
    fields.cPathBackup = u"D:\\";
    GauModule::runClean(fs, main, progress, fields);
    EXPECT_EQ(fixtures::filesIn(fixture.tree().path("d")), (Names{"Clock.GAU", "Radio.GAU"}));
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});

    EXPECT_EQ(GauModule::backupCopyPath(u"D:\\", u"Clock"), u"D:\\Clock.GAU");
    EXPECT_EQ(GauModule::backupCopyPath(u"D:\\Save", u" Clock"), u"D:\\Save\\ Clock.GAU");
}

// A gauge name that is not UTF-8 keeps its bytes: the backup copy is its stem's bytes and ".GAU",
// and a restore puts it back under those bytes. Only the texts show U+FFFD.
TEST_F(CleanRun, NamesThatAreNotUtf8KeepTheirBytesThroughBackupAndRestore)
{
    fixture.add({{"GAUGES/Lat\xE9.GAU", "lat bytes"}, {"GAUGES/Cut\xE2\x82.GAU", "cut bytes"}, {"GAUGES/Odd\xFF.gau", "odd bytes"}});
    fields.cPathBackup = u"C:\\FS98\\Backup";
    run();
    EXPECT_EQ(log.only(u"text:Saving gauge "), (Texts{u"Clock", u"Cut\uFFFD", u"Lat\uFFFD", u"Odd\uFFFD", u"Radio"}));
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host("Backup")),
              (Names{"Clock.GAU", "Cut\xE2\x82.GAU", "Lat\xE9.GAU", "Odd\xFF.GAU", "Radio.GAU"}));
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host("GAUGES")), Names{"Compass.GAU"});

    GauModule::RestoreLog restored;
    GauModule::restoreGauges(fixture.fs(), fixture.root(), fields.cPathBackup, restored);
    EXPECT_EQ(restored.restored.size(), 5u);
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host("GAUGES")),
              (Names{"Clock.GAU", "Compass.GAU", "Cut\xE2\x82.GAU", "Lat\xE9.GAU", "Odd\xFF.GAU", "Radio.GAU"}));
    EXPECT_EQ(fixture.read("GAUGES/Radio.GAU"), std::string(5000, 'r'));
    EXPECT_EQ(fixture.read("GAUGES/Lat\xE9.GAU"), "lat bytes");
    EXPECT_EQ(fixture.read("GAUGES/Cut\xE2\x82.GAU"), "cut bytes");
    EXPECT_EQ(fixture.read("GAUGES/Odd\xFF.GAU"), "odd bytes");
}

// Two gauges whose names differ only in the bytes that show as U+FFFD would take one backup name.
TEST_F(CleanRun, NamesThatShowAlikeShareOneBackupName)
{
    fixture.add({{"GAUGES/Lat\xE9.GAU", "one"}, {"GAUGES/LAT\xE8.GAU", "other"}});
    fields.cPathBackup = u"C:\\FS98\\Backup";
    try {
        run();
        FAIL() << "the clean run went through";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(platform::toUtf8(error.message()),
                  platform::toUtf8(u"Cannot copy C:\\FS98\\Backup\\Lat\uFFFD.GAU: Another gauge is saved under this name"));
    }
    EXPECT_TRUE(fixtures::hostNamesIn(fixture.host("Backup")).empty());
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host("GAUGES")).size(), 5u);
}

// Two unused gauges whose names differ only in case would take one backup name: nothing is copied
// and nothing deleted. Without a backup both go.
TEST_F(CleanRun, NamesDifferingInCaseShareOneBackupName)
{
    std::remove(fixture.host("GAUGES/Clock.gau").c_str());
    fixture.add({{"GAUGES/CLOCK.GAU", "one clock"}, {"GAUGES/clock.GAU", "other clock"}});
    fields.cPathBackup = u"C:\\FS98\\Backup";
    try {
        run();
        FAIL() << "the clean run went through";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(platform::toUtf8(error.windowsPath()), "C:\\FS98\\Backup\\clock.GAU") << error.what();
    }
    EXPECT_TRUE(filesIn("Backup").empty());
    EXPECT_EQ(gauges().size(), 4u);

    fields.cPathBackup.clear();
    run();
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});
}

// Clock.GAU and Clock.gau side by side are two gauges: each is measured and deleted once. Both
// would be saved as Clock.GAU, so with a backup the run is refused before anything is copied.
TEST_F(CleanRun, CaseTwinsAreTwoGauges)
{
    fixture.add({{"GAUGES/Clock.GAU", std::string(3000, 'C')}});
    fields.cPathBackup = u"C:\\FS98\\Backup";
    EXPECT_THROW(run(), platform::PlatformError);
    EXPECT_TRUE(filesIn("Backup").empty());
    EXPECT_EQ(gauges().size(), 4u);

    fields.cPathBackup.clear();
    run();
    EXPECT_EQ(log.only(u"text:Deleting gauge Clock").size(), 2u);
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});
}

// Wine lists a file whose name starts with "*": its entry looks marked without being so. A panel that
// names it keeps it; one that no panel names is marked and goes.
TEST_F(CleanRun, GaugeNamedWithALeadingStarIsMarkedOnlyWhenUnused)
{
    fixture.add({{"AIRCRAFT/Cessna/panel.cfg", "gauge00=compass,1,1\r\ngauge01=*Star,1\r\n"},
                 {"GAUGES/*Star.GAU", "used star"},
                 {"GAUGES/*Spare.GAU", "unused star"}});
    run();
    EXPECT_EQ(fixture.read("GAUGES/*Star.GAU"), "used star");
    EXPECT_FALSE(fixture.exists("GAUGES/*Spare.GAU"));
    EXPECT_EQ(log.only(u"text:Deleting gauge").size(), 3u);
    EXPECT_EQ(fields.nGauToClean, 3);
}

// What is measured, copied and deleted is the file the listing gave, never another one a name
// rebuilt from the entry would reach: a folder, a hidden file or a pipe of that name.
struct StandInCase
{
    const char *name;
    std::string_view standIn; // what is put beside GAUGES/Spare.gau under the name Spare.GAU
};

void PrintTo(const StandInCase &c, std::ostream *os)
{
    *os << c.name;
}

class CleanRunStandIns : public CleanRun, public testing::WithParamInterface<StandInCase>
{
};

TEST_P(CleanRunStandIns, NeverTakeTheListedFilesPlace)
{
    fixture.add({{"GAUGES/Spare.gau", std::string(4096, 's')}});
    const std::string_view standIn = GetParam().standIn;
    const std::string host = fixture.host("GAUGES/Spare.GAU");
    if (standIn == "folder")
        fixture.add({{"GAUGES/Spare.GAU/inside.txt", "x"}});
    else if (standIn == "pipe")
        ASSERT_EQ(::mkfifo(host.c_str(), 0644), 0);
    else if (standIn == "hidden" && (fixture.add({{"GAUGES/Spare.GAU", "hidden"}}), !fixture.storeAttributes("GAUGES/Spare.GAU", "0x2")))
        GTEST_SKIP() << "the file system refuses extended attributes";
    fields.cPathBackup = u"C:\\FS98\\Backup";
    run();
    EXPECT_EQ(fixture.read("Backup/Spare.GAU"), std::string(4096, 's'));
    EXPECT_FALSE(fixture.exists("GAUGES/Spare.gau"));
    struct stat st {};
    EXPECT_EQ(::lstat(host.c_str(), &st), 0); // the stand-in is still there
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunStandIns,
                         testing::Values(StandInCase{"Folder", "folder"}, StandInCase{"Pipe", "pipe"},
                                         StandInCase{"HiddenFile", "hidden"}),
                         [](const testing::TestParamInfo<StandInCase> &info) { return std::string(info.param.name); });

// A gauge that is a link: the link goes, its target stays exactly as it was, and the backup holds
// the target's bytes.
TEST_F(CleanRun, GaugeThatIsALinkIsDeletedAsALink)
{
    fixture.add({{"Shared/Lear.GAU", "lear bytes"}});
    const std::string target = fixture.host("Shared/Lear.GAU");
    fixture.setPermissions("Shared/Lear.GAU", S_IRUSR | S_IRGRP);
    fixture.link(target, "GAUGES/Lear.GAU");
    fields.cPathBackup = u"C:\\FS98\\Backup";
    run();
    EXPECT_FALSE(isLink(fixture.host("GAUGES/Lear.GAU")));
    EXPECT_EQ(fixture.read("Backup/Lear.GAU"), "lear bytes");
    EXPECT_EQ(fixture.read("Shared/Lear.GAU"), "lear bytes");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
}

// Gauges that are names of one file (hard links): every unused name goes, the others' removal being
// no change to it; a file that has a name outside the installation as well keeps its mode and its
// stored attributes.
struct OtherNamesCase
{
    const char *name;
    bool readOnly; // Clock.gau and its second name Twin.GAU
    bool backup;
};

void PrintTo(const OtherNamesCase &c, std::ostream *os)
{
    *os << c.name;
}

class CleanRunOtherNames : public CleanRun, public testing::WithParamInterface<OtherNamesCase>
{
};

TEST_P(CleanRunOtherNames, EveryUnusedNameGoesAndTheFileStaysAsItWas)
{
    const OtherNamesCase &c = GetParam();
    const std::string clock = fixture.host("GAUGES/Clock.gau");
    if (c.readOnly) {
        ASSERT_EQ(::chmod(clock.c_str(), 0444), 0);
    }
    ASSERT_EQ(::link(clock.c_str(), fixture.host("GAUGES/Twin.GAU").c_str()), 0);
    fixture.add({{"Shared/Lear.GAU", "lear bytes"}});
    const std::string outside = fixture.host("Shared/Lear.GAU");
    const bool stored = fixture.storeAttributes("Shared/Lear.GAU", "0x20");
    ASSERT_EQ(::chmod(outside.c_str(), 0444), 0);
    ASSERT_EQ(::link(outside.c_str(), fixture.host("GAUGES/Lear.GAU").c_str()), 0);
    if (c.backup)
        fields.cPathBackup = u"C:\\FS98\\Backup";
    run();
    EXPECT_EQ(gauges(), Names{"Compass.GAU"});
    EXPECT_EQ(filesIn("Backup"), c.backup ? (Names{"Clock.GAU", "Lear.GAU", "Radio.GAU", "Twin.GAU"}) : Names());
    struct stat st {};
    ASSERT_EQ(::stat(outside.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(st.st_nlink, 1u);
    if (stored) {
        EXPECT_EQ(storedWord(outside), "0x20");
    }
    EXPECT_EQ(fixture.read("Shared/Lear.GAU"), "lear bytes");
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunOtherNames,
                         testing::Values(OtherNamesCase{"Writable", false, false},
                                         OtherNamesCase{"ReadOnly", true, false},
                                         OtherNamesCase{"WritableWithBackup", false, true},
                                         OtherNamesCase{"ReadOnlyWithBackup", true, true}),
                         [](const testing::TestParamInfo<OtherNamesCase> &info) { return std::string(info.param.name); });

// GAUGES renamed and a link to another folder put in its place: the deletions stay in the folder the
// analysis opened, and the other folder keeps its files.
TEST_F(CleanRun, GaugesFolderSwappedForALinkIsNotFollowed)
{
    fixture.add({{"Other/Clock.gau", "another clock"}, {"Other/Radio.GAU", "another radio"}});
    fields.cPathBackup = u"C:\\FS98\\Backup";
    const auto hook = atFirstDelete(u"Clock.gau", [&] {
        ASSERT_EQ(::rename(fixture.host("GAUGES").c_str(), fixture.host("GAUGES.old").c_str()), 0);
        fixture.link(fixture.host("Other"), "GAUGES");
    });
    run();
    EXPECT_EQ(filesIn("GAUGES.old"), Names{"Compass.GAU"});
    EXPECT_EQ(fixture.read("Other/Clock.gau"), "another clock");
    EXPECT_EQ(fixture.read("Other/Radio.GAU"), "another radio");
}

// A file put in a read-only gauge's place before its attributes are cleared keeps its mode and its
// stored attributes: the run stops before it changes anything on it.
class CleanRunSwapBeforeAttributes : public CleanRun, public testing::WithParamInterface<bool>
{
};

TEST_P(CleanRunSwapBeforeAttributes, LeavesTheFileSwappedInAsItIs)
{
    const bool backup = GetParam();
    if (backup)
        fields.cPathBackup = u"C:\\FS98\\Backup";
    const std::string radio = fixture.host("GAUGES/Radio.GAU");
    bool stored = false;
    platform::ScopedFaultHook hook([&, swapped = false](platform::FileOp op, std::u16string_view path) mutable {
        if (op == platform::FileOp::SetAttributes && !swapped && path.ends_with(u"Radio.GAU")) {
            swapped = true;
            ::unlink(radio.c_str());
            fixture.add({{"GAUGES/Radio.GAU", "another radio"}});
            stored = fixture.storeAttributes("GAUGES/Radio.GAU", "0x2");
            ::chmod(radio.c_str(), 0444);
        }
        return 0;
    });
    try {
        run();
        FAIL() << "the clean run went through";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), std::u16string(u"Cannot set attributes of C:\\FS98\\GAUGES\\Radio.GAU: ")
                                       + (backup ? u"It changed after its backup copy was made"
                                                 : u"It changed after it was checked"));
    }
    struct stat st {};
    ASSERT_EQ(::stat(radio.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    if (stored) {
        EXPECT_EQ(storedWord(radio), "0x2");
    }
    EXPECT_EQ(fixture.read("GAUGES/Radio.GAU"), "another radio");
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunSwapBeforeAttributes, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "WithBackup" : "WithoutBackup");
                         });

// A gauge swapped for a pipe or a device before its copy: the copy neither blocks nor reads it.
struct SwapCase
{
    const char *name;
    std::string_view swapIn;
};

void PrintTo(const SwapCase &c, std::ostream *os)
{
    *os << c.name;
}

class CleanRunSwaps : public CleanRun, public testing::WithParamInterface<SwapCase>
{
};

TEST_P(CleanRunSwaps, CopyRefusesWhatIsNotTheListedFile)
{
    fields.cPathBackup = u"C:\\FS98\\Backup";
    const std::string clock = fixture.host("GAUGES/Clock.gau");
    const std::string_view swapIn = GetParam().swapIn;
    bool swapped = false;
    platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view path) {
        if (op == platform::FileOp::CopyRead && !swapped && path.ends_with(u"Clock.gau")) {
            swapped = true;
            ::unlink(clock.c_str());
            if (swapIn == "pipe")
                ::mkfifo(clock.c_str(), 0644);
            else if (swapIn == "device")
                (void)::symlink("/dev/zero", clock.c_str());
            else
                fixture.add({{"GAUGES/Clock.gau", "another file"}});
        }
        return 0;
    });
    EXPECT_THROW(run(), platform::PlatformError);
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(filesIn("Backup").empty());
    struct stat st {};
    EXPECT_EQ(::lstat(clock.c_str(), &st), 0);
    EXPECT_TRUE(fixture.exists("GAUGES/Radio.GAU"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunSwaps,
                         testing::Values(SwapCase{"Pipe", "pipe"}, SwapCase{"Device", "device"},
                                         SwapCase{"AnotherFile", "file"}),
                         [](const testing::TestParamInfo<SwapCase> &info) { return std::string(info.param.name); });

// Killed in the middle of a copy (the terminal closed), the run leaves no half-written file in the
// backup folder, with unnamed files and, where the file system has none, with a temporary name.
class CleanRunKilled : public CleanRun, public testing::WithParamInterface<bool>
{
};

TEST_P(CleanRunKilled, LeavesNoTemporaryFile)
{
    // Forked as it is, so that the child works in this fixture's folders.
    GTEST_FLAG_SET(death_test_style, "fast");
    const bool unnamedFiles = GetParam();
    fields.cPathBackup = u"C:\\FS98\\Backup";
    EXPECT_EXIT(
        {
            // The first write check comes before the copy's file is made, the second while it is written.
            platform::ScopedFaultHook hook([&, writes = 0](platform::FileOp op, std::u16string_view) mutable {
                if (op == platform::FileOp::CopyUnnamed && !unnamedFiles)
                    return EOPNOTSUPP;
                if (op == platform::FileOp::CopyWrite && ++writes == 2)
                    ::raise(SIGHUP);
                return 0;
            });
            run();
        },
        testing::KilledBySignal(SIGHUP), "");
    EXPECT_TRUE(std::filesystem::is_empty(fixture.host("Backup")));
    EXPECT_EQ(gauges(), (Names{"Clock.gau", "Compass.GAU", "Radio.GAU"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunKilled, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "UnnamedFiles" : "TemporaryName");
                         });
