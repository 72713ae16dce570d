/*
 * Runs dialtrim-report in its --clean mode against the installation C:\FS98 that BackupFixture
 * builds in a Wine prefix, with a Backup folder beside it in drive_c. After each run the tests
 * check the exit code, standard output and error, and which files GAUGES and Backup hold. A
 * refused command line exits with 2 and leaves every gauge in place. A failed run exits with 1,
 * names its cause, and also leaves every gauge, except when only the closing message cannot be
 * written.
 */
#include "BackupFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The name only labels the case for gtest; PrintTo below shows the arguments, so a failing case
// prints the command line it tried.
struct UsageCase
{
    const char *name;
    std::vector<std::string> arguments;
};

// gtest prints a parameter through this overload, so each argument is written followed by a space.
void PrintTo(const UsageCase &usage, std::ostream *out)
{
    for (const std::string &argument : usage.arguments)
        *out << argument << ' ';
}

class ReportCleanUsage : public testing::TestWithParam<UsageCase>
{
};

} // namespace

// Nothing is touched unless the command line says exactly what to do.
TEST_P(ReportCleanUsage, IsRefusedWithTheUsage)
{
    BackupFixture fixture;
    const ProgramRun result = fixture.run(GetParam().arguments);
    // A refused line must exit with 2, show the clean usage on standard error, print nothing on
    // standard output and delete no gauge.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("dialtrim-report --clean [--backup DIR] --yes FOLDER"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), kAllGauges);
}

// The cases are --clean without --yes, with or without --backup; --yes or --backup without
// --clean; --clean with --json; and --backup as the last argument, so no folder follows it.
INSTANTIATE_TEST_SUITE_P(
    Report, ReportCleanUsage,
    testing::Values(UsageCase{"CleanWithoutYes", {"--clean", "C:\\FS98"}},
                    UsageCase{"CleanWithBackupWithoutYes", {"--clean", "--backup", "C:\\Backup", "C:\\FS98"}},
                    UsageCase{"YesWithoutClean", {"--yes", "C:\\FS98"}},
                    UsageCase{"BackupWithoutClean", {"--backup", "C:\\Backup", "C:\\FS98"}},
                    UsageCase{"CleanWithJson", {"--clean", "--yes", "--json", "C:\\FS98"}},
                    UsageCase{"BackupWithoutFolder", {"--clean", "--yes", "C:\\FS98", "--backup"}}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

TEST(ReportClean, WithABackupGivenAsAHostPath)
{
    BackupFixture fixture;
    // The backup folder is given as a host path, while the installation is given as a Windows
    // path.
    const ProgramRun result = fixture.run({"--clean", "--backup", fixture.host("Backup"), "--yes", "C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Operation complete\n");
    // Both gauges are saved before either is deleted, so the whole Saving block must come before
    // the whole Deleting block.
    const std::size_t saved = result.err.find("Saving gauge Clock\nSaving gauge Zulu\n");
    const std::size_t deleted = result.err.find("Deleting gauge Clock\nDeleting gauge Zulu\n");
    EXPECT_NE(saved, std::string::npos) << result.err;
    EXPECT_NE(deleted, std::string::npos) << result.err;
    EXPECT_GT(deleted, saved) << result.err;
    // Only Compass.gau stays, and the backup keeps the saved names; Zulu's 3000 bytes are compared
    // so that a cut copy fails.
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), Names{"Compass.gau"});
    EXPECT_EQ(fixture.filesIn("Backup"), (Names{"Clock.GAU", "Zulu.GAU"}));
    EXPECT_EQ(fixture.read("Backup/Zulu.GAU"), std::string(3000, 'z'));
}

TEST(ReportClean, WithoutBackupThenAgain)
{
    BackupFixture fixture;
    // The installation is named in lower case, which must still find C:\FS98.
    ProgramRun result = fixture.run({"--clean", "--yes", "c:\\fs98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Operation complete\n");
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), Names{"Compass.gau"});

    // The second run names the same folder by its host path and finds no unused gauge left.
    result = fixture.run({"--clean", "--yes", fixture.host("FS98")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "There aren't gauges to remove...\n"
                          "Anyway, if you want to recover some disk space, you can delete me. :-)\n");
}

TEST(ReportClean, FailureDeletesNothingAndSaysWhy)
{
    BackupFixture fixture;
    // The backup already holds ZULU.GAU, which differs from Zulu.GAU only in letter case, so
    // saving Zulu.GAU collides with it.
    fixture.tree().writeFile("prefix/drive_c/Backup/ZULU.GAU", "older");
    ProgramRun result = fixture.run({"--clean", "--yes", "--backup=C:\\Backup", "C:\\FS98"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("dialtrim-report: Cannot copy C:\\Backup\\Zulu.GAU: File exists"), std::string::npos)
        << result.err;
    // No gauge is deleted, and Backup holds only the file it had; no copy of Clock.GAU stays
    // behind there either.
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), kAllGauges);
    EXPECT_EQ(fixture.filesIn("Backup"), Names{"ZULU.GAU"});

    // The backup folder does not exist, so the message must name it.
    result = fixture.run({"--clean", "--yes", "--backup", "C:\\Gone", "C:\\FS98"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("C:\\Gone"), std::string::npos) << result.err;
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), kAllGauges);
}

// Taken from "/", these relative paths would name the installation and the backup folder themselves.
TEST(ReportClean, RelativePathsAreRefusedWhileTheCurrentFolderIsGone)
{
    BackupFixture fixture;
    // canonical resolves the links, and dropping the leading "/" gives a path that names the
    // folder only when it is taken from "/".
    const std::string installation = std::filesystem::canonical(fixture.host("FS98")).string().substr(1);
    const std::string backup = std::filesystem::canonical(fixture.host("Backup")).string().substr(1);
    const struct
    {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--clean", "--yes", installation}, "dialtrim-report: Cannot open " + installation},
        {{"--clean", "--yes", "--backup", backup, "C:\\FS98"}, "dialtrim-report: Cannot back up gauges to " + backup},
    };
    for (const auto &c : cases) {
        // Each case must fail with exit code 1 and leave both GAUGES and Backup untouched.
        const ProgramRun result = fixture.runWithoutCurrentFolder(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(result.err, c.says + ": The current folder is gone, so a relative path names nothing\n");
        EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), kAllGauges);
        EXPECT_TRUE(fixture.filesIn("Backup").empty());
    }
}

// The gauges are gone by then, but a script must not take the run for one that told it so.
TEST(ReportClean, ClosingMessageThatCannotBeWrittenFails)
{
    BackupFixture fixture;
    // Every write to /dev/full fails with "No space left on device", so only the closing message
    // is lost.
    const ProgramRun result = fixture.runIntoFile({"--clean", "--yes", "C:\\FS98"}, "/dev/full");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.ends_with("dialtrim-report: Cannot write standard output: No space left on device\n"))
        << result.err;
    // The deletion has happened by then: only Compass.gau is left, yet the exit code is 1.
    EXPECT_EQ(fixture.filesIn("FS98/GAUGES"), Names{"Compass.gau"});
}
