#pragma once

#include "install/DirChain.h"
#include "install/DirView.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform {
class WinFileSystem;
}

// A directory list on an owner-drawn list box: the folders from the drive's root down to the open
// folder, each an open folder indented one step further, then the open folder's subfolders.
// Double-click or Enter opens the highlighted folder. Every change of the open folder, by the user
// or by setPath(), runs `changed` at once, inside the change. Filled through the file system
// interface: the process's current folder never changes.
class DirListBox : public GauModule::DirView
{
public:
    // Opens the current folder of the current drive (the list stays empty if that cannot be read).
    DirListBox(HWND list, platform::WinFileSystem &fs, std::function<void()> changed);

    [[nodiscard]] HWND handle() const { return m_list; }

    [[nodiscard]] std::u16string path() const override;
    // "D:" (or a drive list's value "d: [...]") opens that drive's current folder; a folder path
    // opens that folder. Opening the folder already open is no change. Throws
    // platform::PlatformError, changing nothing, when the folder cannot be read.
    void setPath(std::u16string_view text) override;
    // Opens the current folder of the drive a drive list's value names; a drive that is not ready
    // leaves the list where it was, and nothing is said.
    void followDrive(std::u16string_view drive);
    // Opens the highlighted folder (double-click, Enter); one that cannot be read beeps.
    void openHighlighted();

    // The list box's owner-drawn rows, from its parent's WM_DRAWITEM.
    void draw(const DRAWITEMSTRUCT &item) const;

private:
    void display();
    void drawFolder(HDC dc, int left, int top, int size, bool open) const;

    HWND m_list;
    GauModule::DirChain m_chain;
    std::function<void()> m_changed;
    int m_iconSize = 16;
};
