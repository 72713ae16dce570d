/*
 * Tests DriveListBox, the drive combo box built from a DriveMap read out of a temporary prefix.
 * The prefix has C:, D: on a real folder, and E: on a folder that is never created. Each test
 * makes a box on m_drives and watches changed. setDrive must select and notify synchronously, and
 * must refuse bad text with PlatformError and no signal. A keyboard selection must notify too.
 */
#include "DriveListBox.h"

#include "platform/DriveMap.h"
#include "platform/PlatformError.h"

#include "TempTree.h"

#include <QSignalSpy>
#include <QTest>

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
    platform::DriveMap m_drives;
};

void tst_DriveListBox::init()
{
    m_tree = std::make_unique<TempTree>(std::vector<TempTree::Entry>{{QStringLiteral("d/"), {}}});
    const QString prefix = m_tree->makeWinePrefix();
    m_tree->addDrive(QLatin1Char('d'), m_tree->path(QStringLiteral("d")));
    m_tree->addDrive(QLatin1Char('e'), m_tree->path(QStringLiteral("no-medium")));
    // The map is read after both addDrive calls, so it holds c:, d: and e:.
    m_drives = platform::DriveMap::fromPrefix(prefix);
}

void tst_DriveListBox::listsTheDrives()
{
    DriveListBox box(m_drives);
    // Three drives: the C: that makeWinePrefix creates, plus d: and e:.
    QCOMPARE(box.count(), 3);
    // Each item reads the lowercase letter, a colon and the host root in brackets.
    QCOMPARE(box.itemText(0), QStringLiteral("c: [") + m_drives.drive(QLatin1Char('C'))->hostRoot + QLatin1Char(']'));
    QVERIFY(box.itemText(1).startsWith(QStringLiteral("d: [")));
    // E: is listed even though its folder does not exist.
    QVERIFY(box.itemText(2).startsWith(QStringLiteral("e: ["))); // not ready, but listed
    // The tests run outside every drive, so the current drive is C:.
    QVERIFY(box.drive().startsWith(QStringLiteral("c:")));
}

void tst_DriveListBox::setDriveSelectsAndNotifiesAtOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("notifications");
    QTest::newRow("D:") << QStringLiteral("D:") << QStringLiteral("d:") << 1;
    QTest::newRow("d: with host part") << QStringLiteral("d: [/elsewhere]") << QStringLiteral("d:") << 1;
    QTest::newRow("not ready drive") << QStringLiteral("E:") << QStringLiteral("e:") << 1;
    // C: is already current at start, so selecting it again emits nothing.
    QTest::newRow("already selected") << QStringLiteral("C:") << QStringLiteral("c:") << 0;
}

void tst_DriveListBox::setDriveSelectsAndNotifiesAtOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, notifications);
    DriveListBox box(m_drives);
    QString valueInside;
    // Connected before the spy, this lambda captures drive() during the emission, which proves the
    // selection is made before listeners run.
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
    QTest::newRow("no such letter") << QStringLiteral("Q:");
    // Empty text, a letter without a colon, and a digit in place of a letter are all refused like
    // an unmapped letter.
    QTest::newRow("empty") << QString();
    QTest::newRow("no colon") << QStringLiteral("D");
    QTest::newRow("not a letter") << QStringLiteral("1:");
}

void tst_DriveListBox::unknownDriveIsRefused()
{
    QFETCH(QString, text);
    DriveListBox box(m_drives);
    QSignalSpy spy(&box, &DriveListBox::changed);
    QVERIFY_THROWS_EXCEPTION(platform::PlatformError, box.setDrive(text));
    QCOMPARE(spy.count(), 0);
    // After a refusal the box is still on c:.
    QVERIFY(box.drive().startsWith(QStringLiteral("c:")));
}

void tst_DriveListBox::userSelectionNotifies()
{
    DriveListBox box(m_drives);
    box.show();
    QSignalSpy spy(&box, &DriveListBox::changed);
    box.setFocus();
    // Down moves from c:, the first item, to d:. This is a user selection and emits changed once.
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(spy.count(), 1);
    QVERIFY(box.drive().startsWith(QStringLiteral("d:")));
}

QTEST_MAIN(tst_DriveListBox)
#include "tst_drivelistbox.moc"
