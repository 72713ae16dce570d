#include "DirListBox.h"

#include "QtText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

using QtText::qt;

namespace {

constexpr int kPathRole = Qt::UserRole;

} // namespace

DirListBox::DirListBox(platform::WinFileSystem &fs, QWidget *parent) : QTreeWidget(parent), m_chain(fs)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { openRow(item); });
    m_chain.openCurrentDrive();
    display();
}

std::u16string DirListBox::path() const
{
    return m_chain.path();
}

void DirListBox::setPath(std::u16string_view text)
{
    if (!m_chain.open(text))
        return;
    display();
    emit changed();
}

void DirListBox::followDrive(const QString &drive)
{
    // A drive that is not ready, as a drive with no medium: the user picks another.
    trySetPath(QtText::view(drive));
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

void DirListBox::display()
{
    clear();
    const std::vector<GauModule::DirChain::Row> &rows = m_chain.rows();
    if (rows.empty())
        return;
    // Each open row holds the next; the open folder holds its subfolders.
    QTreeWidgetItem *open = nullptr;
    for (const GauModule::DirChain::Row &row : rows) {
        QTreeWidgetItem *item = addRow(open, row);
        if (row.open)
            open = item;
    }
    expandAll();
    setCurrentItem(open);
    scrollToItem(open);
}

QTreeWidgetItem *DirListBox::addRow(QTreeWidgetItem *parent, const GauModule::DirChain::Row &row)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this); // the list owns it
    item->setText(0, qt(row.name));
    item->setData(0, kPathRole, qt(row.folder));
    item->setIcon(0, style()->standardIcon(row.open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    return item;
}

void DirListBox::openRow(const QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A folder that went away or cannot be read: the list stays where it was.
    if (!trySetPath(QtText::view(item->data(0, kPathRole).toString())))
        QApplication::beep();
}
