#include "FixtureInstallation.h"
#include "Fixtures.h"
#include "RecordingViews.h"

#include "analysis/AnalysisRun.h"
#include "analysis/CleanRun.h"
#include "analysis/GaugeList.h"
#include "analysis/RestoreRun.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

namespace Msg = GauModule::Msg;

const QString kQuestion = u"msg:Are you sure?|36|Dialtrim"_s;
const QString kComplete = u"msg:Operation complete|64|Dialtrim"_s;

// The main window as a recording view that answers the question as told.
class AnsweringMain : public RecordingMain
{
public:
    AnsweringMain(RecordingLog &log, int answer) : RecordingMain(log), m_answer(answer) {}
    int msgBox(const QString &prompt, int flags, const QString &title) override
    {
        RecordingMain::msgBox(prompt, flags, title);
        return flags == Msg::YesNoQuestion ? m_answer : Msg::AnswerOk;
    }

private:
    int m_answer;
};

QStringList entriesOf(const GauModule::GaugeList &list)
{
    return QStringList(list.begin(), list.end());
}

// Compass is used; Clock (lower-case extension) and Radio (read-only) are not.
class CleanRun : public testing::Test
{
protected:
    CleanRun()
        : fixture({{u"AIRCRAFT/Cessna/panel.cfg"_s, "gauge00=compass,1,1\r\n"},
                   {u"GAUGES/Compass.GAU"_s, "compass bytes"},
                   {u"GAUGES/Clock.gau"_s, "clock bytes"},
                   {u"GAUGES/Radio.GAU"_s, QByteArray(5000, 'r')},
                   {u"Backup/"_s, {}}})
    {
        QFile::setPermissions(fixture.host(u"GAUGES/Radio.GAU"_s), QFile::ReadOwner | QFile::ReadGroup);
    }

    void run(GauModule::Confirmation confirmation = GauModule::Confirmation::Ask)
    {
        log.clear();
        GauModule::runClean(fixture.fs(), main, progress, fields, confirmation);
    }

    [[nodiscard]] QStringList gauges() const { return filesIn(u"GAUGES"_s); }
    [[nodiscard]] QStringList filesIn(const QString &folder) const
    {
        return QDir(fixture.host(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The events after the analysis run has taken its progress window down for the last time.
    [[nodiscard]] QStringList afterAnalysis() const
    {
        const QStringList &events = log.events();
        const qsizetype start = events.lastIndexOf(u"mainRefresh"_s);
        return events.mid(start + 1);
    }

    FixtureInstallation fixture;
    RecordingLog log;
    RecordingProgress progress{log};
    AnsweringMain main{log, Msg::AnswerYes};
    GauModule::MainFields fields;
};

} // namespace

TEST_F(CleanRun, WithBackupCopiesEveryMarkedGaugeThenDeletesThem)
{
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    QStringList backupAtFirstDelete;
    QStringList attributesSet;
    platform::ScopedFaultHook observer([&](platform::FileOp op, const QString &path) {
        if (op == platform::FileOp::Delete && backupAtFirstDelete.isEmpty())
            backupAtFirstDelete = filesIn(u"Backup"_s);
        if (op == platform::FileOp::SetAttributes)
            attributesSet << path;
        return 0;
    });
    run();

    EXPECT_EQ(log.events().first(), kQuestion);
    EXPECT_EQ(afterAnalysis(),
              (QStringList{u"load"_s, u"show"_s,
                           u"text:Saving gauge Clock"_s, u"refresh"_s, u"text:Saving gauge Radio"_s, u"refresh"_s,
                           u"unload"_s, u"load"_s, u"show"_s,
                           u"text:Deleting gauge Clock"_s, u"refresh"_s, u"text:Deleting gauge Radio"_s, u"refresh"_s,
                           u"unload"_s, kComplete, u"clearList"_s, u"space:"_s}));
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});
    EXPECT_EQ(filesIn(u"Backup"_s), (QStringList{u"Clock.GAU"_s, u"Radio.GAU"_s}));
    EXPECT_EQ(backupAtFirstDelete, (QStringList{u"Clock.GAU"_s, u"Radio.GAU"_s}));
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Backup/Clock.GAU"_s), "clock bytes");
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Backup/Radio.GAU"_s), QByteArray(5000, 'r'));
    // Only the read-only gauge has its attributes cleared.
    EXPECT_EQ(attributesSet, QStringList{u"C:\\FS98\\GAUGES\\Radio.GAU"_s});
    // The marks stay; only the list box and the space text are emptied.
    EXPECT_EQ(entriesOf(GauModule::colGauFiles()), (QStringList{u"*Clock"_s, u"Compass"_s, u"*Radio"_s}));
    EXPECT_TRUE(main.gauList.isEmpty());
    EXPECT_EQ(main.spaceText, QString());
    EXPECT_EQ(fields.nGauToClean, 2);
}

TEST_F(CleanRun, WithoutBackupDeletesOnly)
{
    run();
    EXPECT_EQ(afterAnalysis(),
              (QStringList{u"load"_s, u"show"_s,
                           u"text:Deleting gauge Clock"_s, u"refresh"_s, u"text:Deleting gauge Radio"_s, u"refresh"_s,
                           u"unload"_s, kComplete, u"clearList"_s, u"space:"_s}));
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});
    EXPECT_TRUE(filesIn(u"Backup"_s).isEmpty());
}

TEST_F(CleanRun, AnswerNoDoesNothing)
{
    AnsweringMain refusing(log, Msg::AnswerNo);
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    GauModule::runClean(fixture.fs(), refusing, progress, fields);
    EXPECT_EQ(log.events(), QStringList{kQuestion});
    EXPECT_EQ(gauges(), (QStringList{u"Clock.gau"_s, u"Compass.GAU"_s, u"Radio.GAU"_s}));
    EXPECT_TRUE(filesIn(u"Backup"_s).isEmpty());
    EXPECT_EQ(fields.cPathFS98, QString());
}

TEST_F(CleanRun, AnAnswerGivenBeforehandAsksNothing)
{
    run(GauModule::Confirmation::Given);
    EXPECT_FALSE(log.events().contains(kQuestion));
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});
}

TEST_F(CleanRun, SecondRunFindsNothingAndStopsAfterTheAnalysis)
{
    run();
    run();
    EXPECT_EQ(log.only(u"msg:"_s).size(), 2); // the question and the analysis's own message
    EXPECT_TRUE(log.only(u"msg:"_s).last().startsWith(u"There aren't gauges to remove..."_s));
    EXPECT_EQ(afterAnalysis(), QStringList{});
    EXPECT_EQ(main.gauList, QStringList{u"Compass"_s});
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});
}

// A drive's root already ends in its backslash: the copy goes to D:\Clock.GAU, not D:\\Clock.GAU.
TEST_F(CleanRun, BackupAtADriveRoot)
{
    fixture.tree().makeFolder(u"d"_s);
    fixture.tree().addDrive(u'd', fixture.tree().path(u"d"_s));
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(fixture.prefix()));
    fields.cPathBackup = u"D:\\"_s;
    GauModule::runClean(fs, main, progress, fields);
    EXPECT_EQ(QDir(fixture.tree().path(u"d"_s)).entryList(QDir::Files), (QStringList{u"Clock.GAU"_s, u"Radio.GAU"_s}));
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});

    EXPECT_EQ(GauModule::backupCopyPath(u"D:\\"_s, u"Clock"_s), u"D:\\Clock.GAU"_s);
    EXPECT_EQ(GauModule::backupCopyPath(u"D:\\Save"_s, u" Clock"_s), u"D:\\Save\\ Clock.GAU"_s);
}

// A gauge name that is not UTF-8 keeps its bytes: the backup copy is its stem's bytes and ".GAU",
// and a restore puts it back under those bytes. Only the texts show U+FFFD.
TEST_F(CleanRun, NamesThatAreNotUtf8KeepTheirBytesThroughBackupAndRestore)
{
    fixture.addRaw("GAUGES/Lat\xE9.GAU", "lat bytes");
    fixture.addRaw("GAUGES/Cut\xE2\x82.GAU", "cut bytes");
    fixture.addRaw("GAUGES/Odd\xFF.gau", "odd bytes");
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    run();
    EXPECT_EQ(log.only(u"text:Saving gauge "_s),
              (QStringList{u"Clock"_s, u"Cut\uFFFD"_s, u"Lat\uFFFD"_s, u"Odd\uFFFD"_s, u"Radio"_s}));
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host(u"Backup"_s)),
              (QList<QByteArray>{"Clock.GAU", "Cut\xE2\x82.GAU", "Lat\xE9.GAU", "Odd\xFF.GAU", "Radio.GAU"}));
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host(u"GAUGES"_s)), QList<QByteArray>{"Compass.GAU"});

    GauModule::RestoreLog restored;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, fields.cPathBackup, restored);
    EXPECT_EQ(restored.restored.size(), 5);
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host(u"GAUGES"_s)),
              (QList<QByteArray>{"Clock.GAU", "Compass.GAU", "Cut\xE2\x82.GAU", "Lat\xE9.GAU", "Odd\xFF.GAU", "Radio.GAU"}));
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/Radio.GAU"_s), QByteArray(5000, 'r'));
    EXPECT_EQ(fixtures::readHost(QFile::encodeName(fixture.host(u"GAUGES/"_s)) + "Lat\xE9.GAU"), "lat bytes");
    EXPECT_EQ(fixtures::readHost(QFile::encodeName(fixture.host(u"GAUGES/"_s)) + "Cut\xE2\x82.GAU"), "cut bytes");
}

// Two gauges whose names differ only in the bytes that show as U+FFFD would take one backup name.
TEST_F(CleanRun, NamesThatShowAlikeShareOneBackupName)
{
    fixture.addRaw("GAUGES/Lat\xE9.GAU", "one");
    fixture.addRaw("GAUGES/LAT\xE8.GAU", "other");
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    try {
        run();
        FAIL() << "the clean run went through";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot copy C:\\FS98\\Backup\\Lat\uFFFD.GAU: Another gauge is saved under this name"_s);
    }
    EXPECT_TRUE(fixtures::hostNamesIn(fixture.host(u"Backup"_s)).isEmpty());
    EXPECT_EQ(fixtures::hostNamesIn(fixture.host(u"GAUGES"_s)).size(), 5);
}

// Two unused gauges whose names differ only in case would take one backup name: nothing is copied
// and nothing deleted. Without a backup both go.
TEST_F(CleanRun, NamesDifferingInCaseShareOneBackupName)
{
    QFile::remove(fixture.host(u"GAUGES/Clock.gau"_s));
    fixture.add({{u"GAUGES/CLOCK.GAU"_s, "one clock"}, {u"GAUGES/clock.GAU"_s, "other clock"}});
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    try {
        run();
        FAIL() << "the clean run went through";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.windowsPath().toStdString(), "C:\\FS98\\Backup\\clock.GAU") << error.message().toStdString();
    }
    EXPECT_TRUE(filesIn(u"Backup"_s).isEmpty());
    EXPECT_EQ(gauges().size(), 4);

    fields.cPathBackup.clear();
    run();
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});
}

// Clock.GAU and Clock.gau side by side are two gauges: each is measured and deleted once. Both
// would be saved as Clock.GAU, so with a backup the run is refused before anything is copied.
TEST_F(CleanRun, CaseTwinsAreTwoGauges)
{
    fixture.add({{u"GAUGES/Clock.GAU"_s, QByteArray(3000, 'C')}});
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    EXPECT_THROW(run(), platform::PlatformError);
    EXPECT_TRUE(filesIn(u"Backup"_s).isEmpty());
    EXPECT_EQ(gauges().size(), 4);

    fields.cPathBackup.clear();
    run();
    EXPECT_EQ(log.only(u"text:Deleting gauge Clock"_s).size(), 2);
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});
}

// Wine lists a file whose name starts with "*": its entry looks marked without being so. A panel that
// names it keeps it; one that no panel names is marked and goes.
TEST_F(CleanRun, GaugeNamedWithALeadingStarIsMarkedOnlyWhenUnused)
{
    fixture.add({{u"AIRCRAFT/Cessna/panel.cfg"_s, "gauge00=compass,1,1\r\ngauge01=*Star,1\r\n"},
                 {u"GAUGES/*Star.GAU"_s, "used star"},
                 {u"GAUGES/*Spare.GAU"_s, "unused star"}});
    run();
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/*Star.GAU"_s), "used star");
    EXPECT_FALSE(QFileInfo::exists(fixture.host(u"GAUGES/*Spare.GAU"_s)));
    EXPECT_EQ(log.only(u"text:Deleting gauge"_s).size(), 3);
    EXPECT_EQ(fields.nGauToClean, 3);
}

// What is measured, copied and deleted is the file the listing gave, never another one a name
// rebuilt from the entry would reach: a folder, a hidden file or a pipe of that name.
struct StandInCase
{
    const char *name;
    const char *standIn; // what is put beside GAUGES/Spare.gau under the name Spare.GAU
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
    fixture.add({{u"GAUGES/Spare.gau"_s, QByteArray(4096, 's')}});
    const QString standIn = QString::fromLatin1(GetParam().standIn);
    const QByteArray host = QFile::encodeName(fixture.host(u"GAUGES/Spare.GAU"_s));
    if (standIn == u"folder"_s)
        fixture.add({{u"GAUGES/Spare.GAU/inside.txt"_s, "x"}});
    else if (standIn == u"pipe"_s)
        ASSERT_EQ(::mkfifo(host.constData(), 0644), 0);
    else if (standIn == u"hidden"_s && (fixture.add({{u"GAUGES/Spare.GAU"_s, "hidden"}}), !fixture.storeAttributes(u"GAUGES/Spare.GAU"_s, "0x2")))
        GTEST_SKIP() << "the file system refuses extended attributes";
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    run();
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Backup/Spare.GAU"_s), QByteArray(4096, 's'));
    EXPECT_FALSE(QFileInfo::exists(fixture.host(u"GAUGES/Spare.gau"_s)));
    struct stat st {};
    EXPECT_EQ(::lstat(host.constData(), &st), 0); // the stand-in is still there
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunStandIns,
                         testing::Values(StandInCase{"Folder", "folder"}, StandInCase{"Pipe", "pipe"},
                                         StandInCase{"HiddenFile", "hidden"}),
                         [](const testing::TestParamInfo<StandInCase> &info) { return std::string(info.param.name); });

// A gauge that is a link: the link goes, its target stays exactly as it was, and the backup holds
// the target's bytes.
TEST_F(CleanRun, GaugeThatIsALinkIsDeletedAsALink)
{
    fixture.add({{u"Shared/Lear.GAU"_s, "lear bytes"}});
    const QString target = fixture.host(u"Shared/Lear.GAU"_s);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup);
    fixture.link(target, u"GAUGES/Lear.GAU"_s);
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    run();
    EXPECT_FALSE(QFileInfo(fixture.host(u"GAUGES/Lear.GAU"_s)).isSymLink());
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Backup/Lear.GAU"_s), "lear bytes");
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Shared/Lear.GAU"_s), "lear bytes");
    EXPECT_EQ(QFile::permissions(target) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), 0);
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
    const QByteArray clock = QFile::encodeName(fixture.host(u"GAUGES/Clock.gau"_s));
    if (c.readOnly) {
        ASSERT_EQ(::chmod(clock.constData(), 0444), 0);
    }
    ASSERT_EQ(::link(clock.constData(), QFile::encodeName(fixture.host(u"GAUGES/Twin.GAU"_s)).constData()), 0);
    fixture.tree().writeFile(u"prefix/drive_c/Shared/Lear.GAU"_s, "lear bytes");
    const QByteArray outside = QFile::encodeName(fixture.tree().path(u"prefix/drive_c/Shared/Lear.GAU"_s));
    const bool stored = fixture.tree().storeAttributes(u"prefix/drive_c/Shared/Lear.GAU"_s, "0x20");
    ASSERT_EQ(::chmod(outside.constData(), 0444), 0);
    ASSERT_EQ(::link(outside.constData(), QFile::encodeName(fixture.host(u"GAUGES/Lear.GAU"_s)).constData()), 0);
    if (c.backup)
        fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    run();
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});
    EXPECT_EQ(filesIn(u"Backup"_s), c.backup ? (QStringList{u"Clock.GAU"_s, u"Lear.GAU"_s, u"Radio.GAU"_s, u"Twin.GAU"_s})
                                             : QStringList());
    struct stat st {};
    ASSERT_EQ(::stat(outside.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(st.st_nlink, 1u);
    char word[16] = {};
    if (stored) {
        EXPECT_EQ(::getxattr(outside.constData(), "user.DOSATTRIB", word, sizeof word - 1), 4);
    }
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/Shared/Lear.GAU"_s), "lear bytes");
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunOtherNames,
                         testing::Values(OtherNamesCase{"Writable", false, false},
                                         OtherNamesCase{"ReadOnly", true, false},
                                         OtherNamesCase{"WritableWithBackup", false, true},
                                         OtherNamesCase{"ReadOnlyWithBackup", true, true}),
                         [](const testing::TestParamInfo<OtherNamesCase> &info) { return std::string(info.param.name); });

// Once the run is over nothing below the installation or the backup folder is held open.
TEST_F(CleanRun, HoldsNothingOpenOnceItEnds)
{
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    run();
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});
    EXPECT_EQ(fixtures::openBelow(fixture.tree().root()).join(u' ').toStdString(), "");
}

// --- a clean run under change --------------------------------------------------------------------

namespace {

// Runs `change` once, when the delete pass reaches the first gauge named `gauge`.
platform::ScopedFaultHook atFirstDelete(const QString &gauge, std::function<void()> change)
{
    return platform::ScopedFaultHook([gauge, change = std::move(change), done = false](platform::FileOp op,
                                                                                         const QString &path) mutable {
        if (op == platform::FileOp::Delete && !done && path.endsWith(gauge)) {
            done = true;
            change();
        }
        return 0;
    });
}

} // namespace

// Rewritten after its copy was made, a gauge is kept: the copy does not hold what it holds now.
TEST_F(CleanRun, GaugeChangedAfterItsCopyIsKept)
{
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    const auto hook = atFirstDelete(u"Clock.gau"_s, [&] { fixture.add({{u"GAUGES/Clock.gau"_s, "newer clock"}}); });
    try {
        run();
        FAIL() << "the clean run went through";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot delete C:\\FS98\\GAUGES\\Clock.gau: It changed after its backup copy was made"_s);
    }
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/Clock.gau"_s), "newer clock");
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Backup/Clock.GAU"_s), "clock bytes");
}

TEST_F(CleanRun, GaugeChangedAfterTheAnalysisIsKeptWithoutBackup)
{
    const auto hook = atFirstDelete(u"Clock.gau"_s, [&] { fixture.add({{u"GAUGES/Clock.gau"_s, "newer clock"}}); });
    EXPECT_THROW(run(), platform::PlatformError);
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/Clock.gau"_s), "newer clock");
    EXPECT_EQ(gauges(), (QStringList{u"Clock.gau"_s, u"Compass.GAU"_s, u"Radio.GAU"_s}));
}

// GAUGES renamed and a link to another folder put in its place: the deletions stay in the folder the
// analysis opened, and the other folder keeps its files.
TEST_F(CleanRun, GaugesFolderSwappedForALinkIsNotFollowed)
{
    fixture.add({{u"Other/Clock.gau"_s, "another clock"}, {u"Other/Radio.GAU"_s, "another radio"}});
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    const auto hook = atFirstDelete(u"Clock.gau"_s, [&] {
        ASSERT_TRUE(QDir().rename(fixture.host(u"GAUGES"_s), fixture.host(u"GAUGES.old"_s)));
        fixture.link(fixture.host(u"Other"_s), u"GAUGES"_s);
    });
    run();
    EXPECT_EQ(QDir(fixture.host(u"GAUGES.old"_s)).entryList(QDir::Files), QStringList{u"Compass.GAU"_s});
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Other/Clock.gau"_s), "another clock");
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Other/Radio.GAU"_s), "another radio");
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
        fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    const QByteArray radio = QFile::encodeName(fixture.host(u"GAUGES/Radio.GAU"_s));
    bool stored = false;
    platform::ScopedFaultHook hook([&, swapped = false](platform::FileOp op, const QString &path) mutable {
        if (op == platform::FileOp::SetAttributes && !swapped && path.endsWith(u"Radio.GAU"_s)) {
            swapped = true;
            QFile::remove(fixture.host(u"GAUGES/Radio.GAU"_s));
            fixture.add({{u"GAUGES/Radio.GAU"_s, "another radio"}});
            stored = fixture.storeAttributes(u"GAUGES/Radio.GAU"_s, "0x2");
            ::chmod(radio.constData(), 0444);
        }
        return 0;
    });
    try {
        run();
        FAIL() << "the clean run went through";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot set attributes of C:\\FS98\\GAUGES\\Radio.GAU: "_s
                                       + (backup ? u"It changed after its backup copy was made"_s
                                                 : u"It changed after it was checked"_s));
    }
    struct stat st {};
    ASSERT_EQ(::stat(radio.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    char word[16] = {};
    if (stored) {
        EXPECT_EQ(::getxattr(radio.constData(), "user.DOSATTRIB", word, sizeof word - 1), 3);
    }
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/Radio.GAU"_s), "another radio");
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunSwapBeforeAttributes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "WithBackup" : "WithoutBackup");
                         });

// A gauge swapped for a pipe or a device before its copy: the copy neither blocks nor reads it.
struct SwapCase
{
    const char *name;
    const char *swapIn;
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
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    const QByteArray clock = QFile::encodeName(fixture.host(u"GAUGES/Clock.gau"_s));
    const QString swapIn = QString::fromLatin1(GetParam().swapIn);
    bool swapped = false;
    platform::ScopedFaultHook hook([&](platform::FileOp op, const QString &path) {
        if (op == platform::FileOp::CopyRead && !swapped && path.endsWith(u"Clock.gau"_s)) {
            swapped = true;
            QFile::remove(QFile::decodeName(clock));
            if (swapIn == u"pipe"_s)
                ::mkfifo(clock.constData(), 0644);
            else if (swapIn == u"device"_s)
                QFile::link(u"/dev/zero"_s, QFile::decodeName(clock));
            else
                fixture.add({{u"GAUGES/Clock.gau"_s, "another file"}});
        }
        return 0;
    });
    EXPECT_THROW(run(), platform::PlatformError);
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(filesIn(u"Backup"_s).isEmpty());
    struct stat st {};
    EXPECT_EQ(::lstat(clock.constData(), &st), 0);
    EXPECT_TRUE(QFileInfo::exists(fixture.host(u"GAUGES/Radio.GAU"_s)));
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
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    EXPECT_EXIT(
        {
            // The first write check comes before the copy's file is made, the second while it is written.
            platform::ScopedFaultHook hook([&, writes = 0](platform::FileOp op, const QString &) mutable {
                if (op == platform::FileOp::CopyUnnamed && !unnamedFiles)
                    return EOPNOTSUPP;
                if (op == platform::FileOp::CopyWrite && ++writes == 2)
                    ::raise(SIGHUP);
                return 0;
            });
            run();
        },
        testing::KilledBySignal(SIGHUP), "");
    EXPECT_TRUE(QDir(fixture.host(u"Backup"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(gauges(), (QStringList{u"Clock.gau"_s, u"Compass.GAU"_s, u"Radio.GAU"_s}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanRunKilled, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "UnnamedFiles" : "TemporaryName");
                         });
