#include "BackupFixture.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

struct UsageCase
{
    const char *name;
    QStringList arguments;
};

void PrintTo(const UsageCase &usage, std::ostream *out)
{
    *out << usage.arguments.join(u' ').toStdString();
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
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains("dialtrim-report --clean [--backup DIR] --yes FOLDER")) << text(result.err);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), kAllGauges);
}

INSTANTIATE_TEST_SUITE_P(
    Report, ReportCleanUsage,
    testing::Values(UsageCase{"CleanWithoutYes", {u"--clean"_s, u"C:\\FS98"_s}},
                    UsageCase{"CleanWithBackupWithoutYes", {u"--clean"_s, u"--backup"_s, u"C:\\Backup"_s, u"C:\\FS98"_s}},
                    UsageCase{"YesWithoutClean", {u"--yes"_s, u"C:\\FS98"_s}},
                    UsageCase{"BackupWithoutClean", {u"--backup"_s, u"C:\\Backup"_s, u"C:\\FS98"_s}},
                    UsageCase{"CleanWithJson", {u"--clean"_s, u"--yes"_s, u"--json"_s, u"C:\\FS98"_s}},
                    UsageCase{"BackupWithoutFolder", {u"--clean"_s, u"--yes"_s, u"C:\\FS98"_s, u"--backup"_s}}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

TEST(ReportClean, WithABackupGivenAsAHostPath)
{
    BackupFixture fixture;
    const ProgramRun result = fixture.run({u"--clean"_s, u"--backup"_s, fixture.host(u"Backup"_s), u"--yes"_s, u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(text(result.out), "Operation complete\n");
    const qsizetype saved = result.err.indexOf("Saving gauge Clock\nSaving gauge Zulu\n");
    const qsizetype deleted = result.err.indexOf("Deleting gauge Clock\nDeleting gauge Zulu\n");
    EXPECT_GE(saved, 0) << text(result.err);
    EXPECT_GT(deleted, saved) << text(result.err);
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), QStringList{u"Compass.gau"_s});
    EXPECT_EQ(fixture.filesIn(u"Backup"_s), (QStringList{u"Clock.GAU"_s, u"Zulu.GAU"_s}));
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/Backup/Zulu.GAU"_s), QByteArray(3000, 'z'));
}

TEST(ReportClean, WithoutBackupThenAgain)
{
    BackupFixture fixture;
    ProgramRun result = fixture.run({u"--clean"_s, u"--yes"_s, u"c:\\fs98"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(text(result.out), "Operation complete\n");
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), QStringList{u"Compass.gau"_s});

    result = fixture.run({u"--clean"_s, u"--yes"_s, fixture.host(u"FS98"_s)});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(text(result.out), "There aren't gauges to remove...\n"
                                "Anyway, if you want to recover some disk space, you can delete me. :-)\n");
}

TEST(ReportClean, FailureDeletesNothingAndSaysWhy)
{
    BackupFixture fixture;
    fixture.tree().writeFile(u"prefix/drive_c/Backup/ZULU.GAU"_s, "older");
    ProgramRun result = fixture.run({u"--clean"_s, u"--yes"_s, u"--backup=C:\\Backup"_s, u"C:\\FS98"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("dialtrim-report: Cannot copy C:\\Backup\\Zulu.GAU: File exists")) << text(result.err);
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), kAllGauges);
    EXPECT_EQ(fixture.filesIn(u"Backup"_s), QStringList{u"ZULU.GAU"_s});

    result = fixture.run({u"--clean"_s, u"--yes"_s, u"--backup"_s, u"C:\\Gone"_s, u"C:\\FS98"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("C:\\Gone")) << text(result.err);
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), kAllGauges);
}

// Taken from "/", these relative paths would name the installation and the backup folder themselves.
TEST(ReportClean, RelativePathsAreRefusedWhileTheCurrentFolderIsGone)
{
    BackupFixture fixture;
    const QString installation = QFileInfo(fixture.host(u"FS98"_s)).canonicalFilePath().mid(1);
    const QString backup = QFileInfo(fixture.host(u"Backup"_s)).canonicalFilePath().mid(1);
    const struct
    {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{u"--clean"_s, u"--yes"_s, installation}, u"dialtrim-report: Cannot open "_s + installation},
        {{u"--clean"_s, u"--yes"_s, u"--backup"_s, backup, u"C:\\FS98"_s},
         u"dialtrim-report: Cannot back up gauges to "_s + backup},
    };
    for (const auto &c : cases) {
        const ProgramRun result = fixture.runWithoutCurrentFolder(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << text(result.err);
        EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
        EXPECT_EQ(QString::fromUtf8(result.err),
                  c.says + u": The current folder is gone, so a relative path names nothing\n"_s);
        EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), kAllGauges);
        EXPECT_TRUE(fixture.filesIn(u"Backup"_s).isEmpty());
    }
}

// The gauges are gone by then, but a script must not take the run for one that told it so.
TEST(ReportClean, ClosingMessageThatCannotBeWrittenFails)
{
    BackupFixture fixture;
    const ProgramRun result = fixture.runIntoFile({u"--clean"_s, u"--yes"_s, u"C:\\FS98"_s}, u"/dev/full"_s);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.endsWith("dialtrim-report: Cannot write standard output: No space left on device\n"))
        << text(result.err);
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), QStringList{u"Compass.gau"_s});
}
