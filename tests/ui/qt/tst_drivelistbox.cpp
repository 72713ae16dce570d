/*
 * Tests DriveListBox, a combo box of the drives in a Wine prefix, against a temporary prefix with
 * C:, a D: folder and an E: drive whose folder does not exist. setDrive must select and emit
 * changed within the same call, skip the signal when the drive is already selected, and throw
 * PlatformError for text that names no listed drive. The box's current value starts with the
 * lower-case drive letter and colon, which is what the checks compare against.
 */
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"
#include "ui/qt/DriveListBox.h"
#include "ui/qt/QtText.h"

#include "TempTree.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_DriveListBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void listsTheDrives();
    void setDriveSelectsAndNotifiesAtOnce_data();
    void setDriveSelectsAndNotifiesAtOnce();
    void unknownDriveIsRefused_data();
    void unknownDriveIsRefused();
    void userSelectionNotifies();

private:
    std::unique_ptr<TempTree> m_tree;
    std::unique_ptr<platform::wine::PrefixFileSystem> m_fs;
};

void tst_DriveListBox::init()
{
    // The tree has only the D: folder; E: points at a path that is never created.
    m_tree = std::make_unique<TempTree>(std::vector<TempTree::Entry>{{"d/", {}}});
    const std::string prefix = m_tree->makeWinePrefix();
    m_tree->addDrive('d', m_tree->path("d"));
    m_tree->addDrive('e', m_tree->path("no-medium"));
    m_fs = std::make_unique<platform::wine::PrefixFileSystem>(platform::wine::DriveMap::fromPrefix(prefix));
}

void tst_DriveListBox::listsTheDrives()
{
    DriveListBox box(*m_fs);
    // Three entries: C: from the prefix and the D: and E: added in init.
    QCOMPARE(box.count(), 3);
    const std::string &driveC = m_fs->driveMap().drive(u'C')->hostRoot;
    // Each entry reads as the lower-case letter, a colon, and the host root in square brackets.
    QCOMPARE(box.itemText(0), u"c: ["_s + QtText::qt(platform::fromUtf8(driveC)) + u']');
    QVERIFY(box.itemText(1).startsWith(u"d: ["_s));
    QVERIFY(box.itemText(2).startsWith(u"e: ["_s)); // not ready, but listed
    // The tests run outside every drive, so the current drive is C:.
    QVERIFY(box.drive().startsWith(u"c:"_s));
}

void tst_DriveListBox::setDriveSelectsAndNotifiesAtOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("notifications");
    // Columns: the text given to setDrive, the prefix the selected entry must start with, and how
    // many changed signals are expected. The host part after the letter is ignored, a drive that
    // is not ready can still be chosen, and choosing the drive already selected emits nothing.
    QTest::newRow("D:") << u"D:"_s << u"d:"_s << 1;
    QTest::newRow("d: with host part") << u"d: [/elsewhere]"_s << u"d:"_s << 1;
    QTest::newRow("not ready drive") << u"E:"_s << u"e:"_s << 1;
    QTest::newRow("already selected") << u"C:"_s << u"c:"_s << 0;
}

void tst_DriveListBox::setDriveSelectsAndNotifiesAtOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, notifications);
    DriveListBox box(*m_fs);
    QString valueInside;
    // Connected before the spy; it records drive() inside the slot, so the test can show the new
    // value is already set when changed is emitted.
    connect(&box, &DriveListBox::changed, this, [&] { valueInside = box.drive(); });
    QSignalSpy spy(&box, &DriveListBox::changed);
    box.setDrive(text);
    QCOMPARE(spy.count(), notifications); // delivered inside the assignment, not later
    QVERIFY(box.drive().startsWith(selected));
    if (notifications > 0)
        QCOMPARE(valueInside, box.drive());
}

void tst_DriveListBox::unknownDriveIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no such letter") << u"Q:"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("no colon") << u"D"_s;
    QTest::newRow("not a letter") << u"1:"_s;
}

void tst_DriveListBox::unknownDriveIsRefused()
{
    QFETCH(QString, text);
    DriveListBox box(*m_fs);
    QSignalSpy spy(&box, &DriveListBox::changed);
    QVERIFY_THROWS_EXCEPTION(platform::PlatformError, box.setDrive(text));
    QCOMPARE(spy.count(), 0);
    // After the refusal, the box is still on C:, its starting drive.
    QVERIFY(box.drive().startsWith(u"c:"_s));
}

void tst_DriveListBox::userSelectionNotifies()
{
    DriveListBox box(*m_fs);
    box.show();
    QSignalSpy spy(&box, &DriveListBox::changed);
    box.setFocus();
    // Down moves from c: at index 0 to d: at index 1; a change made from the keyboard must also
    // emit changed once.
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(spy.count(), 1);
    QVERIFY(box.drive().startsWith(u"d:"_s));
}

QTEST_MAIN(tst_DriveListBox)
#include "tst_drivelistbox.moc"
