#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform {
class WinFileSystem;
}

// A drive list on a drop-down list box: the drives of the machine, one entry each ("c: [label]").
// Its value begins with the drive letter and a colon. Every change of the selected drive, by the
// user or by setDrive(), runs `changed` at once, inside the change.
class DriveListBox
{
public:
    // Lists the file system's drives in `combo` and selects the current drive. `height` is the
    // closed list's height in twips.
    DriveListBox(HWND combo, const platform::WinFileSystem &fs, int height, std::function<void()> changed);

    [[nodiscard]] HWND handle() const { return m_combo; }
    // The selected entry's text; empty when there are no drives.
    [[nodiscard]] std::u16string drive() const;
    // Selects the drive a text such as "D:" or "d: [label]" names; selecting the drive already
    // selected is no change. Throws platform::PlatformError for a text that names no listed drive.
    void setDrive(std::u16string_view text);
    // The user picked an entry (CBN_SELCHANGE): runs `changed` when that is another drive.
    void selectionChanged();

private:
    void fitClosedHeight(int height);
    [[nodiscard]] int rowOf(std::u16string_view text) const;
    void select(int row);

    HWND m_combo;
    std::u16string m_letters; // the drive letter of each row
    int m_selected = -1;
    std::function<void()> m_changed;
};
