/*
 * Tests DirListBox, a folder tree over a PrefixFileSystem, against a temporary Wine prefix that
 * init builds fresh for every test and cleanup removes. Each test opens a folder by setPath, a
 * double click or Enter, then checks the path, the changed signal through QSignalSpy, and the rows
 * through rowPaths and rowFor. init and cleanup also save and restore the process's current
 * folder, because one test moves it inside drive D. A refused path must throw PlatformError and
 * leave the path, the rows and the signal count as they were.
 */
#include "platform/PlatformError.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"
#include "ui/qt/DirListBox.h"
#include "ui/qt/QtText.h"

#include "QtFixtures.h"
#include "TempTree.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using QtText::qt;
using QtText::view;

class tst_DirListBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsAtTheCurrentFolder();
    void opensAFolderAndListsItsSubfolders();
    void setPath_data();
    void setPath();
    void changesNothing_data();
    void changesNothing();
    void doubleClickOpensARow();
    void enterOpensTheCurrentRow_data();
    void enterOpensTheCurrentRow();

private:
    // Finds the row whose column-0 UserRole data equals path exactly, in the same case and form;
    // returns nullptr when no row matches.
    [[nodiscard]] static QTreeWidgetItem *rowFor(DirListBox &dir, const QString &path);
    // The folders the rows show, top to bottom, each named by its row and the rows it is indented
    // below.
    [[nodiscard]] static QStringList rowPaths(DirListBox &dir);

    // Owns the on-disk prefix and the D: folder; m_fs reads from it, so m_fs is released first in
    // cleanup.
    std::unique_ptr<TempTree> m_tree;
    std::unique_ptr<platform::wine::PrefixFileSystem> m_fs;
    // The current folder before the test, put back by cleanup.
    QString m_savedCurrent;
};

void tst_DirListBox::init()
{
    // Saved before anything else, so the restore in cleanup has a value even when a test changes
    // the current folder and then fails.
    m_savedCurrent = QDir::currentPath();
    // The subfolders are created out of order and in mixed case, and the tests expect Alpha, beta,
    // gamma. file.txt checks that files get no row, and beta/x gives beta a subfolder to show once
    // it is opened.
    m_tree = std::make_unique<TempTree>(std::vector<TempTree::Entry>{
        {"prefix/drive_c/FS98/gamma/", {}},
        {"prefix/drive_c/FS98/Alpha/", {}},
        {"prefix/drive_c/FS98/beta/x/", {}},
        {"prefix/drive_c/FS98/file.txt", "not a folder"},
        {"d/Work/", {}},
    });
    const std::string prefix = m_tree->makeWinePrefix();
    m_tree->addDrive('d', m_tree->path("d"));
    // E: is mapped to a host folder that the tree never creates, which the tests treat as a drive
    // that is not ready.
    m_tree->addDrive('e', m_tree->path("no-medium"));
    m_fs = std::make_unique<platform::wine::PrefixFileSystem>(platform::wine::DriveMap::fromPrefix(prefix));
}

void tst_DirListBox::cleanup()
{
    // The current folder is put back before the tree is deleted, so the process is never left
    // inside a folder being removed.
    QDir::setCurrent(m_savedCurrent);
    m_fs.reset();
    m_tree.reset();
}

// Walks every row in display order, expanded or not, because QTreeWidgetItemIterator visits
// children after their parent.
QTreeWidgetItem *tst_DirListBox::rowFor(DirListBox &dir, const QString &path)
{
    for (QTreeWidgetItemIterator it(&dir); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == path)
            return *it;
    }
    return nullptr;
}

QStringList tst_DirListBox::rowPaths(DirListBox &dir)
{
    QStringList paths;
    for (QTreeWidgetItemIterator it(&dir); *it; ++it) {
        QString path = (*it)->text(0);
        for (const QTreeWidgetItem *above = (*it)->parent(); above; above = above->parent())
            path = above->text(0) + (above->parent() ? u"\\"_s : QString()) + path;
        paths << path;
    }
    return paths;
}

void tst_DirListBox::startsAtTheCurrentFolder()
{
    // Moves the process into D:\Work on the host, so the new list has to translate the host
    // current folder back to a drive letter and path.
    QVERIFY(QDir::setCurrent(qtText(m_tree->path("d/Work"))));
    platform::wine::PrefixFileSystem fs(platform::wine::DriveMap::fromPrefix(m_tree->path("prefix")));
    DirListBox dir(fs);
    QCOMPARE(qt(dir.path()), u"D:\\Work"_s);
}

void tst_DirListBox::opensAFolderAndListsItsSubfolders()
{
    DirListBox dir(*m_fs);
    QCOMPARE(qt(dir.path()), u"C:\\"_s);
    // Lower case and a trailing backslash are given on purpose; the path read back uses the
    // folder's real case and has no trailing backslash.
    dir.setPath(u"c:\\fs98\\");
    QCOMPARE(qt(dir.path()), u"C:\\FS98"_s);
    // The list shows only the chain of folders down to the open one plus its subfolders, sorted
    // without regard to case; file.txt is absent.
    QCOMPARE(rowPaths(dir), (QStringList{u"C:\\"_s, u"C:\\FS98"_s,
                                          u"C:\\FS98\\Alpha"_s, u"C:\\FS98\\beta"_s,
                                          u"C:\\FS98\\gamma"_s}));
    // Indented like a tree: every row one level below the one above it, subfolders side by side.
    QTreeWidgetItem *open = rowFor(dir, u"C:\\FS98"_s);
    QCOMPARE(open->parent(), rowFor(dir, u"C:\\"_s));
    QCOMPARE(open->childCount(), 3);
    QCOMPARE(open->child(0)->text(0), u"Alpha"_s);
    QCOMPARE(dir.currentItem(), open);
}

// Each row gives the text passed to setPath and the canonical path expected back. A drive alone
// becomes its root, and a drive-list entry such as d: [/somewhere] counts only for its letter.
void tst_DirListBox::setPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << u"C:\\FS98\\beta"_s << u"C:\\FS98\\beta"_s;
    QTest::newRow("drive root") << u"D:\\"_s << u"D:\\"_s;
    QTest::newRow("drive text") << u"D:"_s << u"D:\\"_s;
    QTest::newRow("drive list value") << u"d: [/somewhere]"_s << u"D:\\"_s;
    QTest::newRow("folder on another drive") << u"d:\\work"_s << u"D:\\Work"_s;
}

void tst_DirListBox::setPath()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    DirListBox dir(*m_fs);
    dir.setPath(u"C:\\FS98");
    QString pathInside;
    // Connected before the spy and reading path() inside the slot, so the test proves the new path
    // is already in place when changed fires.
    connect(&dir, &DirListBox::changed, this, [&] { pathInside = qt(dir.path()); });
    QSignalSpy spy(&dir, &DirListBox::changed);
    dir.setPath(view(text));
    QCOMPARE(spy.count(), 1); // delivered inside the assignment
    QCOMPARE(pathInside, expected);
    QCOMPARE(qt(dir.path()), expected);
    // The top row is the drive root. left(3) of D:\Work is D:\, which shows that the tree was
    // rebuilt for the new drive.
    QCOMPARE(rowPaths(dir).value(0), expected.left(3));
}

// A folder that cannot be read is refused; the folder already open is no change.
void tst_DirListBox::changesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("missing folder") << u"C:\\FS98\\Gone"_s << true;
    QTest::newRow("a file") << u"C:\\FS98\\file.txt"_s << true;
    QTest::newRow("drive not ready") << u"E:"_s << true;
    QTest::newRow("no such drive") << u"Q:\\"_s << true;
    QTest::newRow("same folder as shown") << u"C:\\FS98"_s << false;
    QTest::newRow("same folder in other case") << u"c:\\Fs98"_s << false;
    QTest::newRow("same folder with trailing backslash") << u"C:\\FS98\\"_s << false;
}

// Opens C:\FS98 first so that every row is compared with a known path and row list. Refused rows
// must throw; the others must pass silently with no signal.
void tst_DirListBox::changesNothing()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    DirListBox dir(*m_fs);
    dir.setPath(u"C:\\FS98");
    const QStringList rows = rowPaths(dir);
    QSignalSpy spy(&dir, &DirListBox::changed);
    // The throw is checked only for refused rows; for the rest, any exception fails the test on
    // its own.
    if (refused)
        QVERIFY_THROWS_EXCEPTION(platform::PlatformError, dir.setPath(view(text)));
    else
        dir.setPath(view(text));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(qt(dir.path()), u"C:\\FS98"_s);
    QCOMPARE(rowPaths(dir), rows);
}

void tst_DirListBox::doubleClickOpensARow()
{
    DirListBox dir(*m_fs);
    // The list is given a size and is shown and exposed before clicking; otherwise visualItemRect
    // and the mouse events have no on-screen rows to hit.
    dir.resize(300, 200);
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    dir.setPath(u"C:\\FS98");
    QSignalSpy spy(&dir, &DirListBox::changed);

    QTreeWidgetItem *beta = rowFor(dir, u"C:\\FS98\\beta"_s);
    const QPoint centre = dir.visualItemRect(beta).center();
    // A single click first, then the double click, as a user would; only the double click may
    // count toward the one changed signal.
    QTest::mouseClick(dir.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(dir.viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(qt(dir.path()), u"C:\\FS98\\beta"_s);
    // Once beta is open, its subfolder x is the last row.
    QCOMPARE(rowPaths(dir).last(), u"C:\\FS98\\beta\\x"_s);

    // Up again through a row above the open folder.
    QTreeWidgetItem *root = rowFor(dir, u"C:\\"_s);
    const QPoint rootCentre = dir.visualItemRect(root).center();
    QTest::mouseClick(dir.viewport(), Qt::LeftButton, {}, rootCentre);
    QTest::mouseDClick(dir.viewport(), Qt::LeftButton, {}, rootCentre);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(qt(dir.path()), u"C:\\"_s);
}

void tst_DirListBox::enterOpensTheCurrentRow_data()
{
    // When true, gamma is deleted on disk after the rows were built, so its row still shows but
    // points at nothing.
    QTest::addColumn<bool>("vanished"); // the row's folder went away after the list was shown
    QTest::newRow("folder there") << false;
    QTest::newRow("folder vanished: the list stays") << true;
}

void tst_DirListBox::enterOpensTheCurrentRow()
{
    QFETCH(bool, vanished);
    DirListBox dir(*m_fs);
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    dir.setPath(u"C:\\FS98");
    const QStringList rows = rowPaths(dir);
    if (vanished)
        QVERIFY(QDir(qtText(m_tree->path("prefix/drive_c/FS98/gamma"))).removeRecursively());
    // The row is made current directly rather than clicked, so only the Return key can open it.
    dir.setCurrentItem(rowFor(dir, u"C:\\FS98\\gamma"_s));
    QSignalSpy spy(&dir, &DirListBox::changed);
    QTest::keyClick(&dir, Qt::Key_Return);
    QCOMPARE(spy.count(), vanished ? 0 : 1);
    // A vanished folder leaves the list at C:\FS98 with the same rows and no signal; otherwise
    // Return opens gamma.
    QCOMPARE(qt(dir.path()), vanished ? u"C:\\FS98"_s : u"C:\\FS98\\gamma"_s);
    if (vanished)
        QCOMPARE(rowPaths(dir), rows);
}

QTEST_MAIN(tst_DirListBox)
#include "tst_dirlistbox.moc"
