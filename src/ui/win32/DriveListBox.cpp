/*
 * Fills a drop-down combo box with the file system's drives and keeps m_letters, one drive letter
 * per row in the same order, so a row and its letter can be found from each other. m_selected
 * holds the last row reported. select() runs the callback only when the row really changes,
 * whether the user picked it or setDrive() did. After filling, the closed height is fitted to a
 * given height in twips.
 */
#include "DriveListBox.h"

#include "Twips.h"
#include "WinText.h"

#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"
#include "platform/win32/WideText.h"

#include <windowsx.h>

namespace {

// Rows the open list shows before it scrolls.
constexpr int kVisibleRows = 8;

// A drive that tells nothing about itself (no volume label) shows its letter alone.
std::u16string entryText(const platform::DriveEntry &drive)
{
    if (drive.detail.empty())
        return {platform::lowerDriveLetter(drive.letter), u':'};
    return platform::driveEntryText(drive);
}

} // namespace

DriveListBox::DriveListBox(HWND combo, const platform::WinFileSystem &fs, int height, std::function<void()> changed)
    : m_combo(combo), m_changed(std::move(changed))
{
    for (const platform::DriveEntry &drive : fs.driveList()) {
        ComboBox_AddString(m_combo, platform::win32::wide(entryText(drive)).c_str());
        m_letters += drive.letter;
    }
    // If the current drive is not listed, row 0 is selected. With no drives the row is -1, which
    // leaves the combo box with no selection.
    const std::size_t current = m_letters.find(fs.currentDrive());
    m_selected = m_letters.empty() ? -1 : static_cast<int>(current == std::u16string::npos ? 0 : current);
    ComboBox_SetCurSel(m_combo, m_selected);
    fitClosedHeight(height);
}

std::u16string DriveListBox::drive() const
{
    return WinText::windowText(m_combo);
}

void DriveListBox::setDrive(std::u16string_view text)
{
    const int row = rowOf(text);
    // The throw comes before anything is changed.
    if (row < 0)
        throw platform::PlatformError(u"select drive", text, u"No such drive");
    // The combo box is set before select(), so drive() already returns the new text when the
    // callback runs.
    ComboBox_SetCurSel(m_combo, row);
    select(row);
}

void DriveListBox::selectionChanged()
{
    select(ComboBox_GetCurSel(m_combo));
}

void DriveListBox::select(int row)
{
    if (row == m_selected)
        return;
    m_selected = row;
    m_changed();
}

int DriveListBox::rowOf(std::u16string_view text) const
{
    if (!platform::startsWithDrive(text))
        return -1;
    // The lookup uses the upper-case letter of the text's first character.
    const std::size_t row = m_letters.find(platform::upperDriveLetter(text[0]));
    return row == std::u16string::npos ? -1 : static_cast<int>(row);
}

// The closed list is as high as it was given (its field's height set to match); the window's own
// height also holds the open list below it.
void DriveListBox::fitClosedHeight(int height)
{
    RECT closed{};
    GetWindowRect(m_combo, &closed);
    // Index -1 asks for the height of the selection field, not of the list rows.
    const int field = static_cast<int>(SendMessageW(m_combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const int wanted = Twips::toPixelsY(height);
    // The field is changed by the gap between the closed window's height and the wanted height.
    // For example, an 18-pixel field in a 24-pixel window, with 21 wanted, becomes 15.
    const int newField = field + wanted - (closed.bottom - closed.top);
    if (newField > 0 && newField != field)
        SendMessageW(m_combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), newField);
    const int row = static_cast<int>(SendMessageW(m_combo, CB_GETITEMHEIGHT, 0, 0));
    // The window's height covers the closed part plus kVisibleRows list rows and 2 pixels, so the
    // open list shows that many rows before it scrolls.
    SetWindowPos(m_combo, nullptr, 0, 0, closed.right - closed.left, wanted + kVisibleRows * row + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
