/*
 * Runs dialtrim-report --restore, which copies gauge files from a backup folder back into the
 * GAUGES folder of an installation. The installation is named as a Windows path, or it is read
 * from the prefix's registry when no FOLDER is given. The tests cover a round trip after a clean,
 * names that are not UTF-8, a backup given as a host path, an empty backup, a read that fails part
 * way, refusals with exit code 1 and usage errors with exit code 2. In every case, standard output
 * lists only the restored names, one per line. Skipped files and failures go to standard error
 * after the "dialtrim-report: " prefix.
 */
#include "BackupFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

// What a clean run took away comes back byte for byte; a second restore finds nothing missing and
// names what it leaves alone.
TEST(ReportRestore, UndoesACleanRun)
{
    BackupFixture fixture;
    // A clean with a backup fills C:\Backup with the gauges that the restore then brings back.
    ProgramRun result = fixture.run({u"--clean"_s, u"--backup"_s, u"C:\\Backup"_s, u"--yes"_s, u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    ASSERT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), QStringList{u"Compass.gau"_s});

    result = fixture.run({u"--restore"_s, u"C:\\Backup"_s, u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(text(result.out), "Clock.GAU\nZulu.GAU\n");
    EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
    // The restored gauge takes the backup's spelling Clock.GAU, not the Clock.gau that GAUGES held
    // before the clean.
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), (QStringList{u"Clock.GAU"_s, u"Compass.gau"_s, u"Zulu.GAU"_s}));
    EXPECT_EQ(fixture.read(u"FS98/GAUGES/Clock.GAU"_s), "clock");
    EXPECT_EQ(fixture.read(u"FS98/GAUGES/Zulu.GAU"_s), QByteArray(3000, 'z'));

    // The --restore=DIR form is used here. Every gauge is already back, so nothing is copied and
    // the exit code is still 0.
    result = fixture.run({u"--restore=C:\\Backup"_s, u"C:\\FS98"_s});
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
    EXPECT_EQ(text(result.err), "dialtrim-report: skipped Clock.GAU: GAUGES holds Clock.GAU\n"
                                "dialtrim-report: skipped Zulu.GAU: GAUGES holds Zulu.GAU\n");
}

// Gauge names that are not UTF-8 (a stray byte, a cut sequence) go to the backup and come back under
// their own bytes; only what is printed shows U+FFFD.
TEST(ReportRestore, NamesThatAreNotUtf8ComeBackUnderTheirOwnBytes)
{
    BackupFixture fixture;
    // addRaw writes these names as raw bytes, because such names cannot come from a QString in
    // UTF-8.
    fixture.tree().addRaw("prefix/drive_c/FS98/GAUGES/Lat\xE9.GAU", "lat");
    fixture.tree().addRaw("prefix/drive_c/FS98/GAUGES/Cut\xE2\x82.GAU", "cut");
    // The host path of GAUGES in bytes is kept so the odd files can be read back later by their
    // exact names.
    const QByteArray gauges = QFile::encodeName(fixture.host(u"FS98/GAUGES"_s));
    // The raw names in GAUGES before the clean are kept so they can be compared after the restore.
    const QList<QByteArray> before = fixtures::hostNamesIn(fixture.host(u"FS98/GAUGES"_s));
    ProgramRun result = fixture.run({u"--clean"_s, u"--backup"_s, u"C:\\Backup"_s, u"--yes"_s, u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    // The backup must hold the same raw bytes as names.
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host(u"Backup"_s)),
              (QList<QByteArray>{"Clock.GAU", "Cut\xE2\x82.GAU", "Lat\xE9.GAU", "Zulu.GAU"}));

    result = fixture.run({u"--restore"_s, u"C:\\Backup"_s, u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    // The printed names differ from the file names only where the bytes are not UTF-8.
    EXPECT_EQ(result.out, "Clock.GAU\nCut\xEF\xBF\xBD.GAU\nLat\xEF\xBF\xBD.GAU\nZulu.GAU\n");
    // After the restore, GAUGES should hold the names it had before, with Clock.gau now spelled
    // Clock.GAU as in the backup. The list is sorted again because that rename can change where
    // the name falls.
    QList<QByteArray> expected = before;
    expected.replace(expected.indexOf("Clock.gau"), "Clock.GAU");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host(u"FS98/GAUGES"_s)), expected);
    // Each odd file is opened by its raw byte path and must hold its own content.
    EXPECT_EQ(fixtures::readHost(gauges + "/Lat\xE9.GAU"), "lat");
    EXPECT_EQ(fixtures::readHost(gauges + "/Cut\xE2\x82.GAU"), "cut");
}

// The backup folder named as a host path, the installation taken from the registry; a gauge that
// GAUGES holds in another letter case is left as it is.
TEST(ReportRestore, BackupAsAHostPathIntoTheRecordedInstallation)
{
    BackupFixture fixture;
    // The registry records C:\FS98, so the call gives only the backup folder and no FOLDER.
    fixture.tree().writeFile(u"prefix/system.reg"_s, fixtures::registryWithPath(u"C:\\FS98"_s));
    // CLOCK.GAU differs from GAUGES' Clock.gau only in letter case, so it is skipped and Clock.gau
    // keeps the content "clock".
    fixture.tree().writeFile(u"prefix/drive_c/Backup/CLOCK.GAU"_s, "older");
    fixture.tree().writeFile(u"prefix/drive_c/Backup/Radio.gau"_s, "radio");
    const ProgramRun result = fixture.run({u"--restore"_s, fixture.host(u"Backup"_s)});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(text(result.out), "Radio.gau\n");
    EXPECT_EQ(text(result.err), "dialtrim-report: skipped CLOCK.GAU: GAUGES holds Clock.gau\n");
    EXPECT_EQ(fixture.read(u"FS98/GAUGES/Clock.gau"_s), "clock");
    EXPECT_EQ(fixture.read(u"FS98/GAUGES/Radio.gau"_s), "radio");
}

TEST(ReportRestore, EmptyBackupFolderIsSaidAndNoFailure)
{
    BackupFixture fixture;
    // The fixture's Backup folder starts out empty, so the restore finds no gauge file in it.
    const ProgramRun result = fixture.run({u"--restore"_s, u"C:\\Backup"_s, u"C:\\FS98"_s});
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(text(result.err), "dialtrim-report: nothing to restore: C:\\Backup holds no gauge file\n");
}

// A file whose reading fails (the process's own memory at address 0 reads as an I/O error): the
// gauge before it stays restored and is printed, the ones after it are not tried.
TEST(ReportRestore, FailureKeepsAndPrintsWhatWasRestored)
{
    BackupFixture fixture;
    fixture.tree().writeFile(u"prefix/drive_c/Backup/Alt.GAU"_s, "alt");
    // The backup's names sort as Alt.GAU, Bad.GAU, Radio.GAU, and the test expects them to be
    // taken in that order. Bad.GAU links to /proc/self/mem.
    ASSERT_TRUE(QFile::link(u"/proc/self/mem"_s, fixture.host(u"Backup/Bad.GAU"_s)));
    fixture.tree().writeFile(u"prefix/drive_c/Backup/Radio.GAU"_s, "radio");
    const ProgramRun result = fixture.run({u"--restore"_s, u"C:\\Backup"_s, u"C:\\FS98"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(text(result.out), "Alt.GAU\n");
    EXPECT_TRUE(result.err.startsWith("dialtrim-report: Cannot copy C:\\Backup\\Bad.GAU: ")) << text(result.err);
    // GAUGES gains Alt.GAU alone, and Radio.GAU is absent. The list assumes that Alt.GAU sorts
    // before every gauge in kAllGauges.
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), QStringList{u"Alt.GAU"_s} + kAllGauges);
}

// says is the whole message after the "dialtrim-report: " prefix.
struct RefusalCase
{
    const char *name;
    QString backup; // "<host>" stands for the host path of drive_c
    const char *says;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportRestoreRefusal : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(ReportRestoreRefusal, SaysWhyAndCopiesNothing)
{
    BackupFixture fixture;
    fixture.tree().writeFile(u"prefix/drive_c/Backup/Radio.GAU"_s, "radio");
    // The link target is relative, so C:\Linked is a folder in drive_c that leads to GAUGES.
    ASSERT_TRUE(QFile::link(u"FS98/GAUGES"_s, fixture.host(u"Linked"_s)));
    QString backup = GetParam().backup;
    backup.replace(u"<host>"_s, fixture.host(QString()));
    const ProgramRun result = fixture.run({u"--restore"_s, backup, u"C:\\FS98"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
    // Standard error must be exactly one line, and GAUGES must keep all its gauges.
    EXPECT_EQ(text(result.err), std::string("dialtrim-report: ") + GetParam().says + "\n");
    EXPECT_EQ(fixture.filesIn(u"FS98/GAUGES"_s), kAllGauges);
}

// GAUGES is refused whether it is named as a Windows path in any letter case, as a host path or
// through a link. For the first two, the message spells the folder C:\FS98\GAUGES.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRestoreRefusal,
    testing::Values(RefusalCase{"MissingBackup", u"C:\\Gone"_s, "Cannot restore gauges from C:\\Gone: No such file or directory"},
                    RefusalCase{"BackupIsGauges", u"c:\\fs98\\gauges"_s,
                                "Cannot restore gauges from C:\\FS98\\GAUGES: It is the GAUGES folder itself"},
                    RefusalCase{"BackupIsGaugesAsAHostPath", u"<host>FS98/GAUGES"_s,
                                "Cannot restore gauges from C:\\FS98\\GAUGES: It is the GAUGES folder itself"},
                    RefusalCase{"BackupLinksToGauges", u"C:\\Linked"_s,
                                "Cannot restore gauges from C:\\Linked: It is the GAUGES folder itself"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(ReportRestore, IntoAFolderThatIsNoInstallationFails)
{
    BackupFixture fixture;
    fixture.tree().writeFile(u"prefix/drive_c/Backup/Radio.GAU"_s, "radio");
    // C:\Backup is given as the target, but it holds no installation.
    const ProgramRun result = fixture.run({u"--restore"_s, u"C:\\Backup"_s, u"C:\\Backup"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(text(result.err), "dialtrim-report: Cannot restore gauges into C:\\Backup: Invalid Flight Simulator 98 directory\n");
}

// says is the first line expected on standard error after the prefix; the usage text follows it.
struct UsageCase
{
    const char *name;
    QStringList arguments;
    const char *says;
};

void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportRestoreUsage : public testing::TestWithParam<UsageCase>
{
};

TEST_P(ReportRestoreUsage, IsRefusedWithTheUsage)
{
    BackupFixture fixture;
    // The backup holds a gauge, so each case shows that a refused line leaves Backup as it was.
    fixture.tree().writeFile(u"prefix/drive_c/Backup/Clock.GAU"_s, "clock");
    const ProgramRun result = fixture.run(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.startsWith(QByteArray("dialtrim-report: ") + GetParam().says + "\n")) << text(result.err);
    EXPECT_TRUE(result.err.contains("dialtrim-report --restore DIR [FOLDER]")) << text(result.err);
    EXPECT_EQ(fixture.filesIn(u"Backup"_s), QStringList{u"Clock.GAU"_s});
}

// --yes, --backup, --json and --clean each conflict with --restore, as do two FOLDERs. A --restore
// with no value, or with an empty value, lacks the backup folder.
INSTANTIATE_TEST_SUITE_P(
    Report, ReportRestoreUsage,
    testing::Values(UsageCase{"WithoutFolder", {u"--restore"_s}, "--restore needs the backup folder"},
                    UsageCase{"EmptyFolder", {u"--restore="_s, u"C:\\FS98"_s}, "--restore needs the backup folder"},
                    UsageCase{"WithYes", {u"--restore"_s, u"C:\\Backup"_s, u"--yes"_s, u"C:\\FS98"_s},
                              "--yes and --backup go with --clean only"},
                    UsageCase{"WithBackup", {u"--restore"_s, u"C:\\Backup"_s, u"--backup"_s, u"C:\\Backup"_s, u"C:\\FS98"_s},
                              "--yes and --backup go with --clean only"},
                    UsageCase{"WithJson", {u"--json"_s, u"--restore"_s, u"C:\\Backup"_s}, "--json does not go with --restore"},
                    UsageCase{"WithClean", {u"--restore"_s, u"C:\\Backup"_s, u"--clean"_s, u"--yes"_s, u"C:\\FS98"_s},
                              "--restore and --clean do not go together"},
                    UsageCase{"TwoFolders", {u"--restore"_s, u"C:\\Backup"_s, u"C:\\FS98"_s, u"C:\\Other"_s},
                              "more than one FOLDER given"}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });
