/*
 * Builds a home folder in a temporary tree with one installation inside a prefix at a given path.
 * choosePrefix then searches that home, and the window is built from the prefix it chose, the same
 * way the program builds it. The checks confirm that the drive list, the folder and the label all
 * come from that prefix.
 */
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixChoice.h"
#include "platform/wine/PrefixFileSystem.h"
#include "platform/wine/WineRegistry.h"
#include "ui/qt/DirListBox.h"
#include "ui/qt/DriveListBox.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtText.h"

#include "Controls.h"
#include "Fixtures.h"
#include "QtFixtures.h"
#include "TempTree.h"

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
    // Each row places the prefix at a path a different Wine front end uses. The last row leaves
    // out dosdevices, and drive C must still be found.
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
    const std::string folder = bytes(prefix);
    TempTree home;
    home.add(fixtures::installation(folder + "/drive_c/FS98", fixtures::cessnaPanel(), fixtures::sampleGauges()));
    // The registry records C:\FS98 in a 64-bit prefix.
    home.writeFile(folder + "/system.reg", fixtures::registryWithPath("C:\\FS98", fixtures::WineArch::Win64));
    if (dosdevices) {
        home.makeFolder(folder + "/dosdevices");
        // A relative link, so it resolves inside the tree wherever the tree is placed.
        QVERIFY(QFile::link(u"../drive_c"_s, qtText(home.path(folder + "/dosdevices/c:"))));
    }

    // Only the home folder is given; the first two fields are left empty.
    const platform::wine::PrefixChoice choice = platform::wine::choosePrefix({std::nullopt, {}, home.root()});
    QCOMPARE(qtText(choice.folder), qtText(home.path(folder)));
    // As the program builds its window.
    platform::wine::PrefixFileSystem fs(platform::wine::DriveMap::fromPrefix(choice.folder));
    const auto registry = platform::wine::WineRegistry::load(fs.driveMap().prefixFolder());
    MainForm form(fs, registry);
    form.load();

    // Drive C is named by the canonical path of drive_c, whether or not a dosdevices link leads to
    // it.
    const QString driveC = QFileInfo(qtText(home.path(folder + "/drive_c"))).canonicalFilePath();
    QCOMPARE(requireChild<DriveListBox>(&form, u"Drive"_s)->drive(), u"c: ["_s + driveC + u']');
    QCOMPARE(QtText::qt(requireChild<DirListBox>(&form, u"Dir"_s)->path()), u"C:\\FS98"_s);
    QCOMPARE(requireChild<QLabel>(&form, u"lblFS98"_s)->text(), u"Flight Simulator 98 found"_s);
}

QTEST_MAIN(tst_PrefixChoice)
#include "tst_prefixchoice.moc"
