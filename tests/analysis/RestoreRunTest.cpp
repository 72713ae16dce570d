/*
 * Checks how restoreGauges copies gauge files from a backup folder into the GAUGES folder of a
 * fixture installation. Each test lays out host files, calls restoreGauges with the fixture's file
 * system, its root and a Windows backup path, then compares the RestoreLog (restored names, skips
 * with the name that held them, count of backup gauge files) and the host folders. ScopedFaultHook
 * callbacks either inject an errno for one file operation or only count operations and return 0.
 * Skip, skipsOf and the PrintTo overloads exist so gtest can compare and print log entries and
 * parameters.
 */
#include "FixtureInstallation.h"

#include "analysis/RestoreRun.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The Windows form of the fixture's Backup folder; the tree reads show C:\FS98 maps to
// prefix/drive_c/FS98 on the host.
const QString kBackup = u"C:\\FS98\\Backup"_s;

// Holds just the two fields compared from a log skip entry; the defaulted == lets whole vectors go
// through EXPECT_EQ.
struct Skip
{
    QString name;
    QString heldAs;
    bool operator==(const Skip &) const = default;
};

// Keeps the order of log.skipped, so expectations also check the order of the skips.
std::vector<Skip> skipsOf(const GauModule::RestoreLog &log)
{
    std::vector<Skip> skips;
    for (const auto &skipped : log.skipped)
        skips.push_back({skipped.name, skipped.heldAs});
    return skips;
}

// Found by gtest through argument-dependent lookup, so a failing comparison prints name and holder
// instead of raw bytes.
void PrintTo(const Skip &skip, std::ostream *os)
{
    *os << skip.name.toStdString() << " held as " << skip.heldAs.toStdString();
}

} // namespace

// Every gauge file of the backup that GAUGES lacks comes back with its bytes; whatever GAUGES holds
// under a name, in any letter case, keeps the backup's file out and is left as it is.
TEST(RestoreRun, PutsBackWhatGaugesLacksAndSkipsTheRest)
{
    // A trailing slash with {} makes a folder. Backup holds six .GAU files; readme.txt is not a
    // gauge and Sub.GAU is a folder, so neither counts. RADIO.GAU and Radio.GAU are case twins.
    FixtureInstallation fixture({{u"GAUGES/Compass.gau"_s, "c"},
                                 {u"GAUGES/CLOCK.gau"_s, "installed"},
                                 {u"GAUGES/Folder.GAU/"_s, {}},
                                 {u"Backup/Clock.GAU"_s, "saved"},
                                 {u"Backup/Zulu.GAU"_s, QByteArray(3000, 'z')},
                                 {u"Backup/yak.gau"_s, "y"},
                                 {u"Backup/RADIO.GAU"_s, "upper"},
                                 {u"Backup/Radio.GAU"_s, "mixed"},
                                 {u"Backup/folder.GAU"_s, "f"},
                                 {u"Backup/readme.txt"_s, "t"},
                                 {u"Backup/Sub.GAU/Inner.GAU"_s, "i"}});
    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);

    // Restored and skipped names come in case-insensitive order (radio, yak, zulu). RADIO.GAU
    // sorts before Radio.GAU, so it is copied first and then holds the name against its twin.
    EXPECT_EQ(log.restored, (QStringList{u"RADIO.GAU"_s, u"yak.gau"_s, u"Zulu.GAU"_s}));
    EXPECT_EQ(skipsOf(log), (std::vector<Skip>{{u"Clock.GAU"_s, u"CLOCK.gau"_s},
                                               {u"folder.GAU"_s, u"Folder.GAU"_s},
                                               {u"Radio.GAU"_s, u"RADIO.GAU"_s}}));
    // Clock, Zulu, yak, RADIO, Radio and folder: 6; the text file and the Sub.GAU folder are not
    // counted.
    EXPECT_EQ(log.backupFiles, 6);
    EXPECT_EQ(fixtures::filesIn(fixture.host(u"GAUGES"_s)),
              (QStringList{u"CLOCK.gau"_s, u"Compass.gau"_s, u"RADIO.GAU"_s, u"Zulu.GAU"_s, u"yak.gau"_s}));
    // The installed CLOCK.gau keeps its own bytes rather than the backup's "saved".
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/CLOCK.gau"_s), "installed");
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/Zulu.GAU"_s), QByteArray(3000, 'z'));
    // The twin's "mixed" bytes never overwrote the first copy.
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/RADIO.GAU"_s), "upper");

    // A second run finds all six names held (three installed or folders, three just restored), so
    // it copies nothing.
    GauModule::RestoreLog again;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, again);
    EXPECT_TRUE(again.restored.isEmpty());
    EXPECT_EQ(again.skipped.size(), 6u);
}

// name becomes the gtest test name; says is the exact message the PlatformError must carry.
struct RefusalCase
{
    const char *name;
    QString backup;
    QString says;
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
    // Linked is a link to GAUGES. Odd holds a valid Zulu.GAU beside Who?.GAU, whose '?' Windows
    // forbids; Zulu.GAU must not arrive either, so the whole plan is checked before any copy.
    FixtureInstallation fixture({{u"GAUGES/Compass.gau"_s, "c"}, {u"Backup/Zulu.GAU"_s, "z"}});
    fixture.link(u"GAUGES"_s, u"Linked"_s);
    fixture.addRaw("Odd/Zulu.GAU", "z");
    fixture.addRaw("Odd/Who?.GAU", "w");
    GauModule::RestoreLog log;
    try {
        // Reaching the next line means no exception was thrown, which fails the case.
        GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, GetParam().backup, log);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), GetParam().says);
    }
    EXPECT_TRUE(log.restored.isEmpty());
    EXPECT_EQ(fixtures::filesIn(fixture.host(u"GAUGES"_s)), QStringList{u"Compass.gau"_s});
}

// GaugesItself spells the folder in lower case and LinkToGauges reaches it through the link; both
// must be recognised as GAUGES.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRefusal,
    testing::Values(RefusalCase{"GaugesItself", u"C:\\FS98\\gauges"_s,
                                u"Cannot restore gauges from C:\\FS98\\gauges: It is the GAUGES folder itself"_s},
                    RefusalCase{"LinkToGauges", u"C:\\FS98\\Linked"_s,
                                u"Cannot restore gauges from C:\\FS98\\Linked: It is the GAUGES folder itself"_s},
                    RefusalCase{"NameGaugesCannotTake", u"C:\\FS98\\Odd"_s,
                                u"Cannot copy C:\\FS98\\GAUGES\\Who?.GAU: Invalid name"_s}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// A copy that fails stops the run; the gauges copied before it stay, and the log names them.
TEST(RestoreRun, FailureKeepsWhatWasCopied)
{
    // The backup gauges sort Alt, Clock, Zulu, so Alt is copied before the injected failure and
    // Zulu is never reached.
    FixtureInstallation fixture({{u"GAUGES/"_s, {}},
                                 {u"Backup/Alt.GAU"_s, "a"},
                                 {u"Backup/Clock.GAU"_s, "k"},
                                 {u"Backup/Zulu.GAU"_s, "z"}});
    // Returning ENOSPC makes the write of the Clock.GAU copy fail as if the disk were full; 0 lets
    // every other operation through.
    const platform::ScopedFaultHook hook([](platform::FileOp op, const QString &path) {
        return op == platform::FileOp::CopyWrite && path.endsWith(u"\\Clock.GAU"_s) ? ENOSPC : 0;
    });
    GauModule::RestoreLog log;
    EXPECT_THROW(GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log), platform::PlatformError);
    // The log is filled as the run goes, so it still names Alt.GAU after the throw.
    EXPECT_EQ(log.restored, QStringList{u"Alt.GAU"_s});
    EXPECT_EQ(fixtures::filesIn(fixture.host(u"GAUGES"_s)), QStringList{u"Alt.GAU"_s});
}

// Whatever GAUGES holds under a backup gauge's name, in any letter case and of whatever kind, keeps
// that gauge out: the plan sees it before the first copy, so the others still come back.
struct HeldCase
{
    const char *name;
    // Compared as a string in the test body; any value not handled there makes a regular file with
    // stored attributes.
    const char *kind; // what GAUGES holds under the name CLOCK.GAU
};

void PrintTo(const HeldCase &c, std::ostream *os)
{
    *os << c.name;
}

class RestoreHeldName : public testing::TestWithParam<HeldCase>
{
};

TEST_P(RestoreHeldName, KeepsTheGaugeOutAndRestoresTheRest)
{
    FixtureInstallation fixture({{u"GAUGES/Compass.GAU"_s, "c"}, {u"Backup/Clock.GAU"_s, "saved"}, {u"Backup/Zulu.GAU"_s, "z"}});
    const QString kind = QString::fromLatin1(GetParam().kind);
    // Host path bytes for the POSIX calls below, which take a char path rather than a QString.
    const QByteArray held = QFile::encodeName(fixture.host(u"GAUGES/CLOCK.GAU"_s));
    if (kind == u"dangling"_s) {
        // A link whose target Nowhere.GAU does not exist, so the name is taken without any file
        // behind it.
        fixture.link(fixture.host(u"Nowhere.GAU"_s), u"GAUGES/CLOCK.GAU"_s);
    } else if (kind == u"device"_s) {
        fixture.link(u"/dev/null"_s, u"GAUGES/CLOCK.GAU"_s);
    } else if (kind == u"pipe"_s) {
        ASSERT_EQ(::mkfifo(held.constData(), 0644), 0);
    } else if (kind == u"socket"_s) {
        ASSERT_EQ(::mknod(held.constData(), S_IFSOCK | 0644, 0), 0);
    } else if (kind == u"folder"_s) {
        fixture.add({{u"GAUGES/CLOCK.GAU/"_s, {}}});
    } else {
        fixture.add({{u"GAUGES/CLOCK.GAU"_s, "installed"}});
        // "0x2" stores the hidden bit and "0x4" the system bit; without extended attributes the
        // case cannot be laid out.
        if (!fixture.storeAttributes(u"GAUGES/CLOCK.GAU"_s, kind == u"hidden"_s ? "0x2" : "0x4"))
            GTEST_SKIP() << "the file system refuses extended attributes";
    }
    // lstat rather than stat, so a link is measured itself, not its target; equal mode and inode
    // afterwards show the held entry was neither replaced nor followed.
    struct stat before {};
    ASSERT_EQ(::lstat(held.constData(), &before), 0);

    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);
    EXPECT_EQ(log.restored, QStringList{u"Zulu.GAU"_s});
    EXPECT_EQ(skipsOf(log), (std::vector<Skip>{{u"Clock.GAU"_s, u"CLOCK.GAU"_s}}));
    struct stat after {};
    ASSERT_EQ(::lstat(held.constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/Zulu.GAU"_s), "z");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RestoreHeldName,
    testing::Values(HeldCase{"DanglingLink", "dangling"}, HeldCase{"LinkToADevice", "device"}, HeldCase{"Pipe", "pipe"},
                    HeldCase{"Socket", "socket"}, HeldCase{"Folder", "folder"}, HeldCase{"HiddenFile", "hidden"},
                    HeldCase{"SystemFile", "system"}),
    [](const testing::TestParamInfo<HeldCase> &info) { return std::string(info.param.name); });

// A name that is not UTF-8 comes back under its own bytes, never under the bytes of what it shows.
TEST(RestoreRun, NamesThatAreNotUtf8KeepTheirBytes)
{
    FixtureInstallation fixture({{u"GAUGES/"_s, {}}, {u"Backup/"_s, {}}});
    fixture.addRaw("Backup/Lat\xE9.GAU", "lat");
    fixture.addRaw("Backup/Cut\xE2\x82.GAU", "cut");
    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);
    // Names that are not UTF-8 appear with U+FFFD in the log, while the host listing below keeps
    // the original bytes.
    EXPECT_EQ(log.restored, (QStringList{u"Cut\uFFFD.GAU"_s, u"Lat\uFFFD.GAU"_s}));
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host(u"GAUGES"_s)), (QList<QByteArray>{"Cut\xE2\x82.GAU", "Lat\xE9.GAU"}));
    EXPECT_EQ(fixtures::readHost(QFile::encodeName(fixture.host(u"GAUGES/"_s)) + "Lat\xE9.GAU"), "lat");

    // Other bytes that show alike are the same name to Windows: that gauge is held.
    FixtureInstallation other({{u"Backup/"_s, {}}});
    other.addRaw("GAUGES/LAT\xE8.GAU", "installed");
    other.addRaw("Backup/Lat\xE9.GAU", "lat");
    GauModule::RestoreLog again;
    GauModule::restoreGauges(other.fs(), FixtureInstallation::root, kBackup, again);
    EXPECT_TRUE(again.restored.isEmpty());
    EXPECT_EQ(skipsOf(again), (std::vector<Skip>{{u"Lat\uFFFD.GAU"_s, u"LAT\uFFFD.GAU"_s}}));
    EXPECT_EQ(fixtures::hostNamesIn(other.host(u"GAUGES"_s)), QList<QByteArray>{"LAT\xE8.GAU"});
}

// Thousands of backup gauges against a GAUGES of thousands: GAUGES is listed once for the whole
// plan, not once a name, and each name gets the answer a search of its own would give.
TEST(RestoreRun, ManyNamesAreLookedUpInOneReadingOfGauges)
{
    // 3000 installed gauges; backups exist for the 2000 with i % 3 != 0, plus 60 new ones.
    constexpr int installed = 3000;
    constexpr int fresh = 60;
    FixtureInstallation fixture({{u"GAUGES/"_s, {}}, {u"Backup/"_s, {}}});
    // Zero-pads the index to four digits: name("Gau", 7) gives "Gau0007.GAU", so index and order
    // follow from the name.
    const auto name = [](const char *stem, int i) { return QString::fromLatin1(stem) + u"%1.GAU"_s.arg(i, 4, 10, QChar(u'0')); };
    for (int i = 0; i < installed; ++i) {
        fixture.tree().writeFile(u"prefix/drive_c/FS98/GAUGES/"_s + name("Gau", i), {});
        // Every second one saved in another letter case, every third one not saved at all.
        if (i % 3 != 0)
            fixture.tree().writeFile(u"prefix/drive_c/FS98/Backup/"_s + name(i % 2 ? "GAU" : "gau", i), {});
    }
    QStringList expected;
    for (int i = 0; i < fresh; ++i) {
        fixture.tree().writeFile(u"prefix/drive_c/FS98/Backup/"_s + name("New", i), QByteArray::number(i));
        expected.append(name("New", i));
    }
    int gaugesListed = 0;
    // The hook only counts and always returns 0; the trailing backslash matches the path used when
    // GAUGES is listed.
    const platform::ScopedFaultHook counter([&](platform::FileOp op, const QString &path) {
        if (op == platform::FileOp::List && path == u"C:\\FS98\\GAUGES\\"_s)
            ++gaugesListed;
        return 0;
    });
    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);

    EXPECT_EQ(gaugesListed, 1);
    EXPECT_EQ(log.restored, expected);
    // 3000 - 3000/3 = 2000 saved names plus 60 new: 2060.
    EXPECT_EQ(log.backupFiles, installed - installed / 3 + fresh);
    ASSERT_EQ(log.skipped.size(), std::size_t(installed - installed / 3));
    for (const auto &skipped : log.skipped) {
        // mid(3, 4) takes the four digits after the three-letter stem, e.g. "GAU0005.GAU" gives 5,
        // odd, so the backup used "GAU".
        const int i = skipped.name.mid(3, 4).toInt();
        EXPECT_EQ(skipped.name, name(i % 2 ? "GAU" : "gau", i));
        EXPECT_EQ(skipped.heldAs, name("Gau", i));
    }
    EXPECT_EQ(fixtures::filesIn(fixture.host(u"GAUGES"_s)).size(), installed + fresh);
    // New0042.GAU was written with QByteArray::number(42), so its bytes show the copy kept
    // content.
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/New0042.GAU"_s), "42");
}
