#include "BackupFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

// What a clean run took away comes back byte for byte; a second restore finds nothing missing and
// names what it leaves alone.
TEST(ReportRestore, UndoesACleanRun)
{
    BackupFixture fixture;
    ProgramRun result = fixture.run({"--clean", "--backup", "C:\\Backup", "--yes", "C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(fixture.filesIn("FS98/GAUGES"), Names{"Compass.gau"});

    result = fixture.run({"--restore", "C:\\Backup", "C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Clock.GAU\nZulu.GAU\n");
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), (Names{"Clock.GAU", "Compass.gau", "Zulu.GAU"}));
    EXPECT_EQ(fixture.read("FS98/GAUGES/Clock.GAU"), "clock");
    EXPECT_EQ(fixture.read("FS98/GAUGES/Zulu.GAU"), std::string(3000, 'z'));

    result = fixture.run({"--restore=C:\\Backup", "C:\\FS98"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(result.err, "dialtrim-report: skipped Clock.GAU: GAUGES holds Clock.GAU\n"
                          "dialtrim-report: skipped Zulu.GAU: GAUGES holds Zulu.GAU\n");
}

// Gauge names that are not UTF-8 (a stray byte, a cut sequence) go to the backup and come back under
// their own bytes; only what is printed shows U+FFFD.
TEST(ReportRestore, NamesThatAreNotUtf8ComeBackUnderTheirOwnBytes)
{
    BackupFixture fixture;
    fixture.tree().writeFile("prefix/drive_c/FS98/GAUGES/Lat\xE9.GAU", "lat");
    fixture.tree().writeFile("prefix/drive_c/FS98/GAUGES/Cut\xE2\x82.GAU", "cut");
    const Names before = fixtures::hostNamesIn(fixture.host("FS98/GAUGES"));
    ProgramRun result = fixture.run({"--clean", "--backup", "C:\\Backup", "--yes", "C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host("Backup")),
              (Names{"Clock.GAU", "Cut\xE2\x82.GAU", "Lat\xE9.GAU", "Zulu.GAU"}));

    result = fixture.run({"--restore", "C:\\Backup", "C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Clock.GAU\nCut\xEF\xBF\xBD.GAU\nLat\xEF\xBF\xBD.GAU\nZulu.GAU\n");
    Names expected = before;
    std::replace(expected.begin(), expected.end(), std::string("Clock.gau"), std::string("Clock.GAU"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host("FS98/GAUGES")), expected);
    EXPECT_EQ(fixture.read("FS98/GAUGES/Lat\xE9.GAU"), "lat");
    EXPECT_EQ(fixture.read("FS98/GAUGES/Cut\xE2\x82.GAU"), "cut");
}

// The backup folder named as a host path, the installation taken from the registry; a gauge that
// GAUGES holds in another letter case is left as it is.
TEST(ReportRestore, BackupAsAHostPathIntoTheRecordedInstallation)
{
    BackupFixture fixture;
    fixture.tree().writeFile("prefix/system.reg", fixtures::registryWithPath("C:\\FS98"));
    fixture.tree().writeFile("prefix/drive_c/Backup/CLOCK.GAU", "older");
    fixture.tree().writeFile("prefix/drive_c/Backup/Radio.gau", "radio");
    const ProgramRun result = fixture.run({"--restore", fixture.host("Backup")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Radio.gau\n");
    EXPECT_EQ(result.err, "dialtrim-report: skipped CLOCK.GAU: GAUGES holds Clock.gau\n");
    EXPECT_EQ(fixture.read("FS98/GAUGES/Clock.gau"), "clock");
    EXPECT_EQ(fixture.read("FS98/GAUGES/Radio.gau"), "radio");
}

TEST(ReportRestore, EmptyBackupFolderIsSaidAndNoFailure)
{
    BackupFixture fixture;
    const ProgramRun result = fixture.run({"--restore", "C:\\Backup", "C:\\FS98"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err, "dialtrim-report: nothing to restore: C:\\Backup holds no gauge file\n");
}

// A file whose reading fails (the process's own memory at address 0 reads as an I/O error): the
// gauge before it stays restored and is printed, the ones after it are not tried.
TEST(ReportRestore, FailureKeepsAndPrintsWhatWasRestored)
{
    BackupFixture fixture;
    fixture.tree().writeFile("prefix/drive_c/Backup/Alt.GAU", "alt");
    ASSERT_EQ(::symlink("/proc/self/mem", fixture.host("Backup/Bad.GAU").c_str()), 0);
    fixture.tree().writeFile("prefix/drive_c/Backup/Radio.GAU", "radio");
    const ProgramRun result = fixture.run({"--restore", "C:\\Backup", "C:\\FS98"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Alt.GAU\n");
    EXPECT_TRUE(result.err.starts_with("dialtrim-report: Cannot copy C:\\Backup\\Bad.GAU: ")) << result.err;
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), (Names{"Alt.GAU", "Clock.gau", "Compass.gau", "Zulu.GAU"}));
}

namespace {

struct RefusalCase
{
    const char *name;
    std::string backup; // "<host>" stands for the host path of drive_c
    const char *says;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportRestoreRefusal : public testing::TestWithParam<RefusalCase>
{
};

std::string replacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST_P(ReportRestoreRefusal, SaysWhyAndCopiesNothing)
{
    BackupFixture fixture;
    fixture.tree().writeFile("prefix/drive_c/Backup/Radio.GAU", "radio");
    ASSERT_EQ(::symlink("FS98/GAUGES", fixture.host("Linked").c_str()), 0);
    const std::string backup = replacedAll(GetParam().backup, "<host>", fixture.host({}));
    const ProgramRun result = fixture.run({"--restore", backup, "C:\\FS98"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(result.err, std::string("dialtrim-report: ") + GetParam().says + "\n");
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), kAllGauges);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRestoreRefusal,
    testing::Values(RefusalCase{"MissingBackup", "C:\\Gone", "Cannot restore gauges from C:\\Gone: No such file or directory"},
                    RefusalCase{"BackupIsGauges", "c:\\fs98\\gauges",
                                "Cannot restore gauges from C:\\FS98\\GAUGES: It is the GAUGES folder itself"},
                    RefusalCase{"BackupIsGaugesAsAHostPath", "<host>FS98/GAUGES",
                                "Cannot restore gauges from C:\\FS98\\GAUGES: It is the GAUGES folder itself"},
                    RefusalCase{"BackupLinksToGauges", "C:\\Linked",
                                "Cannot restore gauges from C:\\Linked: It is the GAUGES folder itself"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(ReportRestore, IntoAFolderThatIsNoInstallationFails)
{
    BackupFixture fixture;
    fixture.tree().writeFile("prefix/drive_c/Backup/Radio.GAU", "radio");
    const ProgramRun result = fixture.run({"--restore", "C:\\Backup", "C:\\Backup"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "dialtrim-report: Cannot restore gauges into C:\\Backup: Invalid Flight Simulator 98 directory\n");
}

namespace {

struct UsageCase
{
    const char *name;
    std::vector<std::string> arguments;
    const char *says;
};

void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportRestoreUsage : public testing::TestWithParam<UsageCase>
{
};

} // namespace

TEST_P(ReportRestoreUsage, IsRefusedWithTheUsage)
{
    BackupFixture fixture;
    fixture.tree().writeFile("prefix/drive_c/Backup/Clock.GAU", "clock");
    const ProgramRun result = fixture.run(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_TRUE(result.err.starts_with(std::string("dialtrim-report: ") + GetParam().says + "\n")) << result.err;
    EXPECT_NE(result.err.find("dialtrim-report --restore DIR [FOLDER]"), std::string::npos) << result.err;
    EXPECT_EQ(fixture.filesIn("Backup"), Names{"Clock.GAU"});
}

INSTANTIATE_TEST_SUITE_P(
    Report, ReportRestoreUsage,
    testing::Values(UsageCase{"WithoutFolder", {"--restore"}, "--restore needs the backup folder"},
                    UsageCase{"EmptyFolder", {"--restore=", "C:\\FS98"}, "--restore needs the backup folder"},
                    UsageCase{"WithYes", {"--restore", "C:\\Backup", "--yes", "C:\\FS98"},
                              "--yes and --backup go with --clean only"},
                    UsageCase{"WithBackup", {"--restore", "C:\\Backup", "--backup", "C:\\Backup", "C:\\FS98"},
                              "--yes and --backup go with --clean only"},
                    UsageCase{"WithJson", {"--json", "--restore", "C:\\Backup"}, "--json does not go with --restore"},
                    UsageCase{"WithClean", {"--restore", "C:\\Backup", "--clean", "--yes", "C:\\FS98"},
                              "--restore and --clean do not go together"},
                    UsageCase{"TwoFolders", {"--restore", "C:\\Backup", "C:\\FS98", "C:\\Other"},
                              "more than one FOLDER given"}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });
