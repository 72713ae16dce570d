#include "install/PrefixChoice.h"
#include "platform/DriveMap.h"
#include "platform/WinFileSystem.h"
#include "ui/DirListBox.h"
#include "ui/DriveListBox.h"
#include "ui/MainForm.h"

#include "Controls.h"
#include "Fixtures.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

// The window started on a prefix that the search found: its drive list names that prefix's drives.
class tst_PrefixChoice : public QObject
{
    Q_OBJECT

private slots:
    void driveListShowsTheFoundPrefix_data();
    void driveListShowsTheFoundPrefix();
};

void tst_PrefixChoice::driveListShowsTheFoundPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("dosdevices");
    QTest::newRow("Lutris") << u"Games/fs98"_s << true;
    QTest::newRow("Bottles") << u".local/share/bottles/bottles/FS98"_s << true;
    QTest::newRow("PlayOnLinux") << u".PlayOnLinux/wineprefix/fs98"_s << true;
    QTest::newRow("Proton") << u".local/share/Steam/steamapps/compatdata/4242/pfx"_s << true;
    QTest::newRow("Lutris without dosdevices") << u"Games/fs98"_s << false;
}

void tst_PrefixChoice::driveListShowsTheFoundPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(bool, dosdevices);
    TempTree home;
    home.add(fixtures::installation(prefix + u"/drive_c/FS98"_s, fixtures::cessnaPanel(), fixtures::sampleGauges()));
    home.writeFile(prefix + u"/system.reg"_s, fixtures::registryWithPath(u"C:\\FS98"_s, fixtures::WineArch::Win64));
    if (dosdevices) {
        home.makeFolder(prefix + u"/dosdevices"_s);
        QVERIFY(QFile::link(u"../drive_c"_s, home.path(prefix + u"/dosdevices/c:"_s)));
    }

    const install::PrefixChoice choice = install::choosePrefix({std::nullopt, QString(), home.root()});
    QCOMPARE(choice.folder, home.path(prefix));
    // As the program builds its window.
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(choice.folder));
    MainForm form(fs);
    form.load();

    const QString driveC = QFileInfo(home.path(prefix + u"/drive_c"_s)).canonicalFilePath();
    QCOMPARE(requireChild<DriveListBox>(&form, u"Drive"_s)->drive(), u"c: ["_s + driveC + u']');
    QCOMPARE(requireChild<DirListBox>(&form, u"Dir"_s)->path(), u"C:\\FS98"_s);
    QCOMPARE(requireChild<QLabel>(&form, u"lblFS98"_s)->text(), u"Flight Simulator 98 found"_s);
}

QTEST_MAIN(tst_PrefixChoice)
#include "tst_prefixchoice.moc"
