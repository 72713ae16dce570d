#include "FixtureInstallation.h"
#include "RecordingViews.h"

#include "AnalysisRun.h"
#include "CleanRun.h"
#include "GaugeList.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
    fixture.tree().addDrive(QLatin1Char('d'), fixture.tree().path(u"d"_s));
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(fixture.prefix()));
    fields.cPathBackup = u"D:\\"_s;
    GauModule::runClean(fs, main, progress, fields);
    EXPECT_EQ(QDir(fixture.tree().path(u"d"_s)).entryList(QDir::Files), (QStringList{u"Clock.GAU"_s, u"Radio.GAU"_s}));
    EXPECT_EQ(gauges(), QStringList{u"Compass.GAU"_s});

    EXPECT_EQ(GauModule::backupCopyPath(u"D:\\"_s, u"Clock"_s), u"D:\\Clock.GAU"_s);
    EXPECT_EQ(GauModule::backupCopyPath(u"D:\\Save"_s, u" Clock"_s), u"D:\\Save\\ Clock.GAU"_s);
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

// Clock.GAU and Clock.gau both give the path ...\Clock.GAU: it names one file, handled once, and the
// file the analysis never measured stays.
TEST_F(CleanRun, OnePathIsHandledOnce)
{
    fixture.add({{u"GAUGES/Clock.GAU"_s, "clock in capitals"}});
    fields.cPathBackup = u"C:\\FS98\\Backup"_s;
    run();
    EXPECT_EQ(log.only(u"text:Deleting gauge Clock"_s).size(), 1);
    EXPECT_EQ(gauges(), (QStringList{u"Clock.gau"_s, u"Compass.GAU"_s}));
    EXPECT_EQ(filesIn(u"Backup"_s), (QStringList{u"Clock.GAU"_s, u"Radio.GAU"_s}));
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/Backup/Clock.GAU"_s), "clock in capitals");
}
