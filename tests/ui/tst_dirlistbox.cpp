/*
 * Tests DirListBox, the folder list that shows Windows-style paths through a WinFileSystem built
 * on a temporary prefix. init builds C:\FS98 with three subfolders and one file, maps D: to a real
 * folder, and maps E: to a host folder that is never created. Each test then makes its own box on
 * m_fs. The box is driven by setPath, by double click and by Enter. A QSignalSpy on changed checks
 * that it fires exactly once for each real change, and never for a refused, unchanged or vanished
 * folder.
 */
#include "DirListBox.h"

#include "platform/DriveMap.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include "TempTree.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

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
    void refusedFolderChangesNothing_data();
    void refusedFolderChangesNothing();
    void sameFolderIsNoChange_data();
    void sameFolderIsNoChange();
    void doubleClickOpensARow();
    void enterOpensTheCurrentRow();
    void vanishedFolderKeepsTheList();

private:
    // Walks every row depth first and returns the first one whose UserRole data equals path
    // exactly, case included, or null when no row matches. Callers that dereference the result
    // depend on the row being listed.
    [[nodiscard]] static QTreeWidgetItem *rowFor(DirListBox &dir, const QString &path);

    std::unique_ptr<TempTree> m_tree;
    std::unique_ptr<platform::WinFileSystem> m_fs;
    // The working directory at init. cleanup puts it back, because startsAtTheCurrentFolder moves
    // it into the tree.
    QString m_savedCurrent;
};

void tst_DirListBox::init()
{
    m_savedCurrent = QDir::currentPath();
    // Entries ending in a slash are folders. file.txt gets content, so C:\FS98\file.txt exists but
    // is not a folder. Adding gamma, Alpha and beta out of order lets the listing order be
    // checked.
    m_tree = std::make_unique<TempTree>(std::vector<TempTree::Entry>{
        {QStringLiteral("prefix/drive_c/FS98/gamma/"), {}},
        {QStringLiteral("prefix/drive_c/FS98/Alpha/"), {}},
        {QStringLiteral("prefix/drive_c/FS98/beta/x/"), {}},
        {QStringLiteral("prefix/drive_c/FS98/file.txt"), "not a folder"},
        {QStringLiteral("d/Work/"), {}},
    });
    const QString prefix = m_tree->makeWinePrefix();
    m_tree->addDrive(QLatin1Char('d'), m_tree->path(QStringLiteral("d")));
    // E: is mapped to a folder that is never created. The tests expect opening it to fail as a
    // drive that is not ready.
    m_tree->addDrive(QLatin1Char('e'), m_tree->path(QStringLiteral("no-medium")));
    m_fs = std::make_unique<platform::WinFileSystem>(platform::DriveMap::fromPrefix(prefix));
}

void tst_DirListBox::cleanup()
{
    // The old directory is restored before the tree is deleted, so the process is never left
    // inside removed folders.
    QDir::setCurrent(m_savedCurrent);
    m_fs.reset();
    m_tree.reset();
}

QTreeWidgetItem *tst_DirListBox::rowFor(DirListBox &dir, const QString &path)
{
    for (QTreeWidgetItemIterator it(&dir); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == path)
            return *it;
    }
    return nullptr;
}

void tst_DirListBox::startsAtTheCurrentFolder()
{
    QVERIFY(QDir::setCurrent(m_tree->path(QStringLiteral("d/Work"))));
    // The file system is built after the directory change. The box starts on the host's current
    // folder seen through the drive map: d/Work lies under D:'s folder, so the box reads D:\Work.
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(m_tree->path(QStringLiteral("prefix"))));
    DirListBox dir(fs);
    QCOMPARE(dir.path(), QStringLiteral("D:\\Work"));
}

void tst_DirListBox::opensAFolderAndListsItsSubfolders()
{
    DirListBox dir(*m_fs);
    // The tests run outside every mapped drive, so a new box opens on C:\.
    QCOMPARE(dir.path(), QStringLiteral("C:\\"));
    dir.setPath(QStringLiteral("c:\\fs98\\"));
    // Lowercase text with a trailing backslash comes back in the case stored on disk and without
    // the backslash.
    QCOMPARE(dir.path(), QStringLiteral("C:\\FS98"));
    // The rows are the open folder's ancestors from the root down, then its subfolders in
    // case-insensitive order. beta's child x is absent because beta is not open.
    QCOMPARE(dir.rowPaths(), (QStringList{QStringLiteral("C:\\"), QStringLiteral("C:\\FS98"),
                                          QStringLiteral("C:\\FS98\\Alpha"), QStringLiteral("C:\\FS98\\beta"),
                                          QStringLiteral("C:\\FS98\\gamma")}));
    // Indented like a tree: every row one level below the one above it, subfolders side by side.
    QTreeWidgetItem *open = rowFor(dir, QStringLiteral("C:\\FS98"));
    QCOMPARE(open->parent(), rowFor(dir, QStringLiteral("C:\\")));
    // Only the open folder has children. Its rows show bare folder names, while the UserRole data
    // holds full paths.
    QCOMPARE(open->childCount(), 3);
    QCOMPARE(open->child(0)->text(0), QStringLiteral("Alpha"));
    QCOMPARE(dir.currentItem(), open);
}

void tst_DirListBox::setPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << QStringLiteral("C:\\FS98\\beta") << QStringLiteral("C:\\FS98\\beta");
    QTest::newRow("drive root") << QStringLiteral("D:\\") << QStringLiteral("D:\\");
    QTest::newRow("drive text") << QStringLiteral("D:") << QStringLiteral("D:\\");
    // The text a DriveListBox item shows is accepted. The bracketed host part is ignored and the
    // drive root is opened.
    QTest::newRow("drive list value") << QStringLiteral("d: [/somewhere]") << QStringLiteral("D:\\");
    QTest::newRow("folder on another drive") << QStringLiteral("d:\\work") << QStringLiteral("D:\\Work");
}

void tst_DirListBox::setPath()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    DirListBox dir(*m_fs);
    dir.setPath(QStringLiteral("C:\\FS98"));
    QString pathInside;
    // The lambda is connected before the spy and reads path() while changed is emitted. This
    // proves the new path is already stored when listeners run.
    connect(&dir, &DirListBox::changed, this, [&] { pathInside = dir.path(); });
    QSignalSpy spy(&dir, &DirListBox::changed);
    dir.setPath(text);
    // A count of one, taken straight after setPath returns, shows the signal is emitted
    // synchronously.
    QCOMPARE(spy.count(), 1); // delivered inside the assignment
    QCOMPARE(pathInside, expected);
    QCOMPARE(dir.path(), expected);
    // The first row is always the drive root: left(3) of "D:\Work" is "D:\".
    QCOMPARE(dir.rowPaths().value(0), expected.left(3));
}

void tst_DirListBox::refusedFolderChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("missing folder") << QStringLiteral("C:\\FS98\\Gone");
    QTest::newRow("a file") << QStringLiteral("C:\\FS98\\file.txt");
    QTest::newRow("drive not ready") << QStringLiteral("E:");
    // Q: is not in the drive map at all, while E: is mapped but its folder is absent.
    QTest::newRow("no such drive") << QStringLiteral("Q:\\");
}

void tst_DirListBox::refusedFolderChangesNothing()
{
    QFETCH(QString, text);
    DirListBox dir(*m_fs);
    dir.setPath(QStringLiteral("C:\\FS98"));
    const QStringList rows = dir.rowPaths();
    QSignalSpy spy(&dir, &DirListBox::changed);
    // setPath throws PlatformError. The unchanged spy, path and rows show that it throws before
    // touching any state.
    QVERIFY_THROWS_EXCEPTION(platform::PlatformError, dir.setPath(text));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(dir.path(), QStringLiteral("C:\\FS98"));
    QCOMPARE(dir.rowPaths(), rows);
}

void tst_DirListBox::sameFolderIsNoChange_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("as shown") << QStringLiteral("C:\\FS98");
    QTest::newRow("other case") << QStringLiteral("c:\\Fs98");
    // The comparison ignores case and a trailing backslash, so none of these counts as a change.
    QTest::newRow("trailing backslash") << QStringLiteral("C:\\FS98\\");
}

void tst_DirListBox::sameFolderIsNoChange()
{
    QFETCH(QString, text);
    DirListBox dir(*m_fs);
    dir.setPath(QStringLiteral("C:\\FS98"));
    QSignalSpy spy(&dir, &DirListBox::changed);
    dir.setPath(text);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(dir.path(), QStringLiteral("C:\\FS98"));
}

void tst_DirListBox::doubleClickOpensARow()
{
    DirListBox dir(*m_fs);
    // The widget is given room so the rows have visible rectangles to click.
    dir.resize(300, 200);
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    dir.setPath(QStringLiteral("C:\\FS98"));
    QSignalSpy spy(&dir, &DirListBox::changed);

    QTreeWidgetItem *beta = rowFor(dir, QStringLiteral("C:\\FS98\\beta"));
    // visualItemRect is in viewport coordinates, so the events go to viewport(), not to the tree
    // widget itself.
    const QPoint centre = dir.visualItemRect(beta).center();
    // The single click selects the row first. The later count of one shows that selecting alone
    // does not open a folder.
    QTest::mouseClick(dir.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(dir.viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(dir.path(), QStringLiteral("C:\\FS98\\beta"));
    // Once beta is open, its subfolder x becomes the last row.
    QCOMPARE(dir.rowPaths().last(), QStringLiteral("C:\\FS98\\beta\\x"));

    // Up again through a row above the open folder.
    QTreeWidgetItem *root = rowFor(dir, QStringLiteral("C:\\"));
    const QPoint rootCentre = dir.visualItemRect(root).center();
    QTest::mouseClick(dir.viewport(), Qt::LeftButton, {}, rootCentre);
    QTest::mouseDClick(dir.viewport(), Qt::LeftButton, {}, rootCentre);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(dir.path(), QStringLiteral("C:\\"));
}

void tst_DirListBox::enterOpensTheCurrentRow()
{
    DirListBox dir(*m_fs);
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    dir.setPath(QStringLiteral("C:\\FS98"));
    // setCurrentItem only moves the current row. Return is what opens it.
    dir.setCurrentItem(rowFor(dir, QStringLiteral("C:\\FS98\\gamma")));
    QSignalSpy spy(&dir, &DirListBox::changed);
    QTest::keyClick(&dir, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(dir.path(), QStringLiteral("C:\\FS98\\gamma"));
}

void tst_DirListBox::vanishedFolderKeepsTheList()
{
    DirListBox dir(*m_fs);
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    dir.setPath(QStringLiteral("C:\\FS98"));
    const QStringList rows = dir.rowPaths();
    // gamma is removed on disk after it was listed, so its row is still shown when it is opened.
    QVERIFY(QDir(m_tree->path(QStringLiteral("prefix/drive_c/FS98/gamma"))).removeRecursively());
    dir.setCurrentItem(rowFor(dir, QStringLiteral("C:\\FS98\\gamma")));
    QSignalSpy spy(&dir, &DirListBox::changed);
    // The test goes on after keyClick, so the failure to open stays inside the box. No signal
    // fires and the path and rows stay as they were.
    QTest::keyClick(&dir, Qt::Key_Return);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(dir.path(), QStringLiteral("C:\\FS98"));
    QCOMPARE(dir.rowPaths(), rows);
}

QTEST_MAIN(tst_DirListBox)
#include "tst_dirlistbox.moc"
