#pragma once

#include "install/DirChain.h"
#include "install/DirView.h"

#include <QTreeWidget>

#include <string>
#include <string_view>

namespace platform {
class WinFileSystem;
}

// A directory list: the folders from the drive's root down to the open folder, then the open
// folder's subfolders, indented like a tree. Double-click or Enter opens a folder. Every change of
// the open folder, by the user or by setPath(), raises changed() at once, inside the change.
class DirListBox : public QTreeWidget, public GauModule::DirView
{
    Q_OBJECT

public:
    // Opens the current folder of the current drive (the list stays empty if that cannot be read).
    explicit DirListBox(platform::WinFileSystem &fs, QWidget *parent = nullptr);

    [[nodiscard]] std::u16string path() const override;
    // "D:" (or a drive list's value "d: [...]") opens that drive's current folder; a folder path
    // opens that folder. Opening the folder already open is no change. Throws
    // platform::PlatformError, changing nothing, when the folder cannot be read.
    void setPath(std::u16string_view text) override;
    // Opens the current folder of the drive a drive list's value names; a drive that is not ready
    // leaves the list where it was, and nothing is said.
    void followDrive(const QString &drive);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Every row is always open: no expand or collapse marks.
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    void display();
    [[nodiscard]] QTreeWidgetItem *addRow(QTreeWidgetItem *parent, const GauModule::DirChain::Row &row);
    void openRow(const QTreeWidgetItem *item);

    GauModule::DirChain m_chain;
};
