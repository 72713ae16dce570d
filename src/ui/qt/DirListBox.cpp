#include "DirListBox.h"

#include "QtText.h"

#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

using QtText::qt;

namespace {

constexpr int kPathRole = Qt::UserRole;

bool isDriveText(std::u16string_view text)
{
    return platform::startsWithDrive(text) && (text.size() == 2 || text[2] == u' ');
}

QString joined(const QString &folder, const QString &name)
{
    return qt(platform::withTrailingBackslash(QtText::view(folder))) + name;
}

} // namespace

DirListBox::DirListBox(platform::WinFileSystem &fs, QWidget *parent) : QTreeWidget(parent), m_fs(fs)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { openRow(item); });
    try {
        const std::u16string folder = m_fs.canonicalFolder(folderOf(std::u16string{m_fs.currentDrive(), u':'}));
        display(folder, m_fs.subfolders(folder));
    } catch (const platform::PlatformError &) {
        // A current drive that cannot be read leaves the list empty until a folder is opened.
    }
}

std::u16string DirListBox::path() const
{
    return m_path;
}

void DirListBox::setPath(std::u16string_view text)
{
    const std::u16string folder = m_fs.canonicalFolder(folderOf(text));
    if (folder == m_path)
        return;
    display(folder, m_fs.subfolders(folder));
    emit changed();
}

void DirListBox::followDrive(const QString &drive)
{
    try {
        setPath(QtText::view(drive));
    } catch (const platform::PlatformError &) {
        // A drive that is not ready, as a drive with no medium: the user picks another.
    }
}

void DirListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openRow(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void DirListBox::drawBranches(QPainter *, const QRect &, const QModelIndex &) const
{
}

std::u16string DirListBox::folderOf(std::u16string_view text) const
{
    return isDriveText(text) ? m_fs.currentFolder(platform::upperDriveLetter(text[0])) : std::u16string(text);
}

void DirListBox::display(const std::u16string &folder, const std::vector<std::u16string> &subfolders)
{
    clear();
    m_path = folder;
    // "C:\FS98\AIRCRAFT": the root "C:\", then one row per name down to the open folder.
    const QString path = qt(folder);
    const QString root = path.left(3);
    QTreeWidgetItem *row = addRow(nullptr, root, root, true);
    QString current = root;
    for (const QString &name : path.mid(3).split(u'\\', Qt::SkipEmptyParts)) {
        current = joined(current, name);
        row = addRow(row, name, current, true);
    }
    QTreeWidgetItem *open = row;
    for (const std::u16string &name : subfolders)
        (void)addRow(open, qt(name), joined(path, qt(name)), false);
    expandAll();
    setCurrentItem(open);
    scrollToItem(open);
}

QTreeWidgetItem *DirListBox::addRow(QTreeWidgetItem *parent, const QString &name, const QString &folder, bool open)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this); // the list owns it
    item->setText(0, name);
    item->setData(0, kPathRole, folder);
    item->setIcon(0, style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    return item;
}

void DirListBox::openRow(const QTreeWidgetItem *item)
{
    if (!item)
        return;
    try {
        setPath(QtText::view(item->data(0, kPathRole).toString()));
    } catch (const platform::PlatformError &) {
        // A folder that went away or cannot be read: the list stays where it was.
        QApplication::beep();
    }
}
