/*
 * Tests BackupDirForm on its own. Each test builds a Wine prefix with folders on C:, a drive D:
 * and a drive E: with no folder behind it, and sets the process's current folder. The dialog is
 * handed a label and a check box owned by a plain widget, in place of the main window's. It checks
 * the window's look and layout in twips, where it starts, the Tab order, that Enter and Escape do
 * nothing, what Confirm takes, that an unready drive is ignored, and the order of steps on Cancel.
 */
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"
#include "ui/qt/BackupDirForm.h"
#include "ui/qt/DirListBox.h"
#include "ui/qt/DriveListBox.h"
#include "ui/qt/QtText.h"
#include "ui/qt/Twips.h"

#include "Controls.h"
#include "QtFixtures.h"
#include "TempTree.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <utility>

using namespace Qt::StringLiterals;
using QtText::qt;

// The dialog on its own, with a label and a check box standing in for the main window's.
class tst_BackupDirForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window();
    void layoutInTwips_data();
    void layoutInTwips();
    void startsAtTheProcessCurrentFolder_data();
    void startsAtTheProcessCurrentFolder();
    void keyboard();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();
    void confirmTakesTheOpenFolder_data();
    void confirmTakesTheOpenFolder();
    void driveNotReadyIsIgnored();
    void cancelUnchecksFirstThenEmptiesTheLabel();

private:
    BackupDirForm &makeDialog();
    template <typename T>
    [[nodiscard]] T *control(const QString &name) const
    {
        return requireChild<T>(m_dialog.get(), name);
    }
    [[nodiscard]] DirListBox *dir() const { return control<DirListBox>(u"Dir"_s); }

    // Rebuilt for every test, so no test sees another's files.
    std::unique_ptr<TempTree> m_tree;
    // Restored in cleanup, since tests change the process's current folder.
    QString m_savedCurrent;
    std::unique_ptr<platform::wine::PrefixFileSystem> m_fs;
    std::unique_ptr<QWidget> m_main; // holds the stand-ins
    QLabel *m_lblBackupDir = nullptr;
    QCheckBox *m_chkBackup = nullptr;
    std::unique_ptr<BackupDirForm> m_dialog;
};

// Runs before each test; the dialog itself is built per test by makeDialog(), after any change to
// the current folder.
void tst_BackupDirForm::init()
{
    m_savedCurrent = QDir::currentPath();
    m_tree = std::make_unique<TempTree>();
    const std::string prefix = m_tree->makeWinePrefix();
    // C: holds Start with a subfolder Sub, and an empty Backup; the tree's "d" folder holds Saves.
    m_tree->add({{"prefix/drive_c/Start/Sub/", {}}, {"prefix/drive_c/Backup/", {}}, {"d/Saves/", {}}});
    m_tree->addDrive('d', m_tree->path("d"));
    // Drive E: points at "no-medium", a folder this layout never creates, so the drive is not
    // ready.
    m_tree->addDrive('e', m_tree->path("no-medium"));
    // The dialog opens at the process's current folder, so this fixes C:\Start as its starting
    // point.
    QVERIFY(QDir::setCurrent(qtText(m_tree->path("prefix/drive_c/Start"))));
    m_fs = std::make_unique<platform::wine::PrefixFileSystem>(platform::wine::DriveMap::fromPrefix(prefix));
    m_main = std::make_unique<QWidget>();
    m_lblBackupDir = new QLabel(u"C:\\Earlier"_s, m_main.get());
    m_chkBackup = new QCheckBox(m_main.get());
    // Starts checked so the tests can tell whether a key or button unchecks it.
    m_chkBackup->setChecked(true);
}

// Order matters: the dialog holds references to the label and check box that m_main owns, and to
// m_fs, so it goes first. The current folder is restored before the tree is deleted, so the
// process is not left in a removed folder.
void tst_BackupDirForm::cleanup()
{
    m_dialog.reset();
    m_main.reset();
    m_fs.reset();
    QDir::setCurrent(m_savedCurrent);
    m_tree.reset();
}

BackupDirForm &tst_BackupDirForm::makeDialog()
{
    // Each call replaces any earlier dialog; the dialog keeps references to the file system, label
    // and check box.
    m_dialog = std::make_unique<BackupDirForm>(*m_fs, *m_lblBackupDir, *m_chkBackup);
    return *m_dialog;
}

// The window has no parent and is modal, and its title bar has no system menu, close, minimise or
// maximise button.
void tst_BackupDirForm::window()
{
    BackupDirForm &dialog = makeDialog();
    QCOMPARE(dialog.windowTitle(), u"Dialtrim"_s);
    QVERIFY(dialog.isModal());
    QVERIFY(!dialog.parentWidget());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    for (const Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                        Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        QVERIFY(!(flags & button));
    // 3990 × 3180 twips converted to pixels for the dialog's screen.
    QCOMPARE(dialog.size(), Twips::size(&dialog, 3990, 3180));
    QVERIFY(!(flags & Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(centredOnScreen(&dialog));

    QCOMPARE(control<QLabel>(u"Label1"_s)->text(), u"Select a backup directory for your gauges"_s);
    QCOMPARE(control<QPushButton>(u"cmdConfirm"_s)->text(), u"Confirm"_s);
    QCOMPARE(control<QPushButton>(u"cmdCancel"_s)->text(), u"Cancel"_s);
    // Neither button is a default or auto-default button, so Return pressed in the dialog clicks
    // neither of them.
    for (const QString &name : {u"cmdConfirm"_s, u"cmdCancel"_s}) {
        const auto *button = control<QPushButton>(name);
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

// Rectangles in twips as left, top, width, height. Only Label1 sizes itself: its position is
// fixed, but its size follows its text.
void tst_BackupDirForm::layoutInTwips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("sizesItself");
    QTest::newRow("Label1") << u"Label1"_s << QRect(240, 120, 2955, 195) << true;
    QTest::newRow("Drive") << u"Drive"_s << QRect(240, 480, 855, 315) << false;
    QTest::newRow("Dir") << u"Dir"_s << QRect(240, 840, 3495, 1665) << false;
    QTest::newRow("cmdConfirm") << u"cmdConfirm"_s << QRect(1200, 2640, 1215, 375) << false;
    QTest::newRow("cmdCancel") << u"cmdCancel"_s << QRect(2520, 2640, 1215, 375) << false;
}

void tst_BackupDirForm::layoutInTwips()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(bool, sizesItself);
    BackupDirForm &dialog = makeDialog();
    const QWidget *widget = control<QWidget>(name);
    const QRect expected = Twips::rect(&dialog, twips.left(), twips.top(), twips.width(), twips.height());
    // A self-sizing control must sit at the given point, have its own size hint and still end
    // inside the dialog.
    if (sizesItself) {
        QCOMPARE(widget->pos(), expected.topLeft());
        QCOMPARE(widget->size(), widget->sizeHint());
        QVERIFY(widget->geometry().right() < dialog.width());
    } else {
        QCOMPARE(widget->geometry(), expected);
    }
}

// Host folder relative to the tree, the drive the dialog should show, and its Dir path. E.g.
// "d/Saves" lies on the drive mapped to the tree's "d", so D:\Saves.
void tst_BackupDirForm::startsAtTheProcessCurrentFolder_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("folder");
    QTest::newRow("on C:") << u"prefix/drive_c/Start"_s << u"c:"_s << u"C:\\Start"_s;
    QTest::newRow("on D:") << u"d/Saves"_s << u"d:"_s << u"D:\\Saves"_s;
}

void tst_BackupDirForm::startsAtTheProcessCurrentFolder()
{
    QFETCH(QString, current);
    QFETCH(QString, drive);
    QFETCH(QString, folder);
    QVERIFY(QDir::setCurrent(qtText(m_tree->path(bytes(current)))));
    makeDialog();
    // Only the leading letter and colon are compared, not the rest of the drive entry's text.
    QVERIFY(control<DriveListBox>(u"Drive"_s)->drive().startsWith(drive));
    QCOMPARE(qt(dir()->path()), folder);
    // The label is the main window's and stays as it was until a button is pressed.
    QCOMPARE(m_lblBackupDir->text(), u"C:\\Earlier"_s);
}

// Tab from the first focused control visits the four controls in this order.
void tst_BackupDirForm::keyboard()
{
    QVERIFY(showActive(&makeDialog()));
    QCOMPARE(tabOrder(4), (QStringList{u"Drive"_s, u"Dir"_s, u"cmdConfirm"_s, u"cmdCancel"_s}));
}

// Three keys on each of the four controls make twelve rows, named like "Escape on Dir".
void tst_BackupDirForm::enterAndEscapeDoNothing_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    for (const QString &focus : {u"Drive"_s, u"Dir"_s, u"cmdConfirm"_s, u"cmdCancel"_s}) {
        for (const auto &[name, key] : {std::pair{"Return", Qt::Key_Return}, std::pair{"Enter", Qt::Key_Enter},
                                        std::pair{"Escape", Qt::Key_Escape}})
            QTest::addRow("%s on %s", name, qPrintable(focus)) << focus << int(key);
    }
}

// Neither button is the default or the cancel button, and Escape does not close the dialog either:
// a dialog closed that way would leave chkBackup checked with no folder.
void tst_BackupDirForm::enterAndEscapeDoNothing()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    BackupDirForm &dialog = makeDialog();
    QVERIFY(showActive(&dialog));
    QWidget *target = control<QWidget>(focus);
    target->setFocus();
    // Spies catch a click on either button or any ending of the dialog the key might cause.
    QSignalSpy confirms(control<QPushButton>(u"cmdConfirm"_s), &QPushButton::clicked);
    QSignalSpy cancels(control<QPushButton>(u"cmdCancel"_s), &QPushButton::clicked);
    QSignalSpy finished(&dialog, &QDialog::finished);

    QTest::keyClick(target, Qt::Key(key));
    QVERIFY(dialog.isVisible());
    // A sum of zero means no button fired and the dialog did not finish.
    QCOMPARE(confirms.count() + cancels.count() + finished.count(), 0);
    QCOMPARE(m_lblBackupDir->text(), u"C:\\Earlier"_s);
    QVERIFY(m_chkBackup->isChecked());
}

// Each row opens a folder, or highlights a row, or does neither, and names the folder the label
// should get.
void tst_BackupDirForm::confirmTakesTheOpenFolder_data()
{
    QTest::addColumn<QString>("opened");      // empty: none
    QTest::addColumn<QString>("highlighted"); // a row selected by a single click; empty: none
    QTest::addColumn<QString>("taken");
    QTest::newRow("no folder opened") << QString() << QString() << u"C:\\Start"_s;
    QTest::newRow("a folder opened") << u"C:\\Backup"_s << QString() << u"C:\\Backup"_s;
    // A single-click highlight does not change the open folder, so Confirm still takes C:\Start.
    QTest::newRow("only highlighted") << QString() << u"C:\\Start\\Sub"_s << u"C:\\Start"_s;
    QTest::newRow("a drive's root") << u"D:\\"_s << QString() << u"D:\\"_s;
}

void tst_BackupDirForm::confirmTakesTheOpenFolder()
{
    QFETCH(QString, opened);
    QFETCH(QString, highlighted);
    QFETCH(QString, taken);
    BackupDirForm &dialog = makeDialog();
    dialog.show();
    if (!opened.isEmpty())
        dir()->setPath(QtText::view(opened));
    if (!highlighted.isEmpty()) {
        // The row is found by the last path part ("Sub"), searching the whole tree; exactly one
        // match is required.
        const QList<QTreeWidgetItem *> rows = dir()->findItems(highlighted.section(u'\\', -1), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(rows.size(), 1);
        const QRect place = dir()->visualItemRect(rows.first());
        // Clicked at the row's centre in viewport coordinates, as a user's single click.
        QTest::mouseClick(dir()->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(dir()->currentItem(), rows.first());
    }
    QTest::mouseClick(control<QPushButton>(u"cmdConfirm"_s), Qt::LeftButton);
    // Confirm writes the open folder's Windows path to the label, closes the dialog and leaves
    // chkBackup checked.
    QCOMPARE(m_lblBackupDir->text(), taken);
    QVERIFY(!dialog.isVisible());
    QVERIFY(m_chkBackup->isChecked());
}

// Picking the unready E: leaves Dir at C:\Start and the dialog open. Picking D: afterwards moves
// Dir to D:'s root.
void tst_BackupDirForm::driveNotReadyIsIgnored()
{
    BackupDirForm &dialog = makeDialog();
    dialog.show();
    auto *drive = control<DriveListBox>(u"Drive"_s);
    // MatchStartsWith because the drive entry's text begins with the letter and colon.
    drive->setCurrentIndex(drive->findText(u"e:"_s, Qt::MatchStartsWith)); // as the user picks it
    QVERIFY(drive->drive().startsWith(u"e:"_s));
    QCOMPARE(qt(dir()->path()), u"C:\\Start"_s);
    QVERIFY(dialog.isVisible());

    drive->setCurrentIndex(drive->findText(u"d:"_s, Qt::MatchStartsWith));
    QCOMPARE(qt(dir()->path()), u"D:\\"_s);
}

// Unchecking runs the main window's handler while the dialog is still open, before the label is
// emptied.
void tst_BackupDirForm::cancelUnchecksFirstThenEmptiesTheLabel()
{
    BackupDirForm &dialog = makeDialog();
    dialog.show();
    QStringList labelAtUncheck;
    // Records the label and the dialog's visibility at the moment chkBackup toggles.
    connect(m_chkBackup, &QCheckBox::toggled, this, [&] {
        labelAtUncheck << m_lblBackupDir->text() << QString::number(dialog.isVisible());
    });
    QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    // "1" is the dialog's visibility as a number: it was still shown when the box was unchecked,
    // and the label still held its old text.
    QCOMPARE(labelAtUncheck, (QStringList{u"C:\\Earlier"_s, u"1"_s}));
    QVERIFY(!m_chkBackup->isChecked());
    QCOMPARE(m_lblBackupDir->text(), QString());
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(tst_BackupDirForm)
#include "tst_backupdirform.moc"
