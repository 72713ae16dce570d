/*
 * Shows a DirChain in an owner-drawn list box and opens folders on request. Each change goes to
 * the chain first. display() then rebuilds the rows from rows() and highlights openRow(), and only
 * after that does the changed callback run. draw() paints one row per WM_DRAWITEM: a folder icon
 * indented by the row's level, then the name with its own highlight. The icon size and row height
 * follow the screen DPI and are set once in the constructor.
 */
#include "DirListBox.h"

#include "Twips.h"

#include "platform/WinFileSystem.h"
#include "platform/win32/WideText.h"

#include <windowsx.h>

#include <algorithm>

namespace {

// The folder picture's colours: a manila body with a darker outline.
constexpr COLORREF kFolderFill = RGB(240, 200, 90);
// The lighter colour fills the front flap of an open folder.
constexpr COLORREF kFolderFront = RGB(252, 224, 130);
constexpr COLORREF kFolderLine = RGB(150, 110, 30);

// Selects a GDI object into a device context for a scope and puts the previous object back at the
// end. This lets the pens and brushes created in drawFolder() be deleted once no context holds
// them.
class GdiSelection
{
public:
    GdiSelection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~GdiSelection() { SelectObject(m_dc, m_previous); }
    GdiSelection(const GdiSelection &) = delete;
    GdiSelection &operator=(const GdiSelection &) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

} // namespace

DirListBox::DirListBox(HWND list, platform::WinFileSystem &fs, std::function<void()> changed)
    : m_list(list), m_chain(fs), m_changed(std::move(changed))
{
    // Scales 16 pixels at 96 dpi to the screen. For example, 144 dpi gives 24-pixel icons.
    m_iconSize = MulDiv(16, Twips::screenDpi().y, 96);
    TEXTMETRICW metrics{};
    // If GetDC fails, the metrics stay zero and the row height falls back to the icon size.
    if (HDC dc = GetDC(m_list)) {
        // The list's own font is selected, so the height measured is that of the text the rows are
        // drawn with.
        const GdiSelection font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_list, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &metrics);
        ReleaseDC(m_list, dc);
    }
    // The row height is the larger of text and icon, plus 2. For example, a 16-pixel font with a
    // 24-pixel icon gives 26.
    ListBox_SetItemHeight(m_list, 0, std::max<int>(metrics.tmHeight, m_iconSize) + 2);
    // If the current folder cannot be read, rows() is empty and the list shows nothing.
    m_chain.openCurrentDrive();
    display();
}

std::u16string DirListBox::path() const
{
    return m_chain.path();
}

void DirListBox::setPath(std::u16string_view text)
{
    // A false return means nothing changed, for example when the folder is already open, so
    // neither the list nor the callback is touched.
    if (!m_chain.open(text))
        return;
    display();
    // Runs after display(), so the callback sees the new rows.
    m_changed();
}

void DirListBox::followDrive(std::u16string_view drive)
{
    // A drive that is not ready, as a drive with no medium: the user picks another.
    trySetPath(drive);
}

void DirListBox::openHighlighted()
{
    // The value is -1 when nothing is highlighted. The bounds check also covers a list that is out
    // of step with the chain.
    const int row = ListBox_GetCurSel(m_list);
    if (row < 0 || static_cast<std::size_t>(row) >= m_chain.rows().size())
        return;
    // A folder that went away or cannot be read: the list stays where it was.
    if (!trySetPath(m_chain.rows()[static_cast<std::size_t>(row)].folder))
        MessageBeep(MB_OK);
}

void DirListBox::display()
{
    // Drawing is held off while every row is removed and added again. The single invalidation
    // afterwards repaints everything once.
    SetWindowRedraw(m_list, FALSE);
    ListBox_ResetContent(m_list);
    for (const GauModule::DirChain::Row &row : m_chain.rows())
        ListBox_AddString(m_list, platform::win32::wide(row.name).c_str());
    // Selecting a row in an empty list is skipped.
    if (!m_chain.rows().empty())
        ListBox_SetCurSel(m_list, static_cast<int>(m_chain.openRow()));
    SetWindowRedraw(m_list, TRUE);
    InvalidateRect(m_list, nullptr, TRUE);
}

void DirListBox::draw(const DRAWITEMSTRUCT &item) const
{
    const RECT &box = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &box, GetSysColorBrush(COLOR_WINDOW));
    const std::vector<GauModule::DirChain::Row> &rows = m_chain.rows();
    // An itemID of -1 comes when an empty list has the focus, so only the focus rectangle is
    // drawn.
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= rows.size()) {
        if ((item.itemState & ODS_FOCUS) != 0)
            DrawFocusRect(item.hDC, &box);
        return;
    }
    const GauModule::DirChain::Row &row = rows[item.itemID];
    // Each level indents by three quarters of the icon. With 16-pixel icons, a level-2 row starts
    // its icon at left + 2 + 24.
    const int step = m_iconSize * 3 / 4;
    const int iconLeft = box.left + 2 + row.level * step;
    // The icon is centred vertically in the row.
    drawFolder(item.hDC, iconLeft, box.top + (box.bottom - box.top - m_iconSize) / 2, m_iconSize, row.open);

    const std::wstring text = platform::win32::wide(row.name);
    RECT textBox{iconLeft + m_iconSize + 3, box.top, box.right, box.bottom};
    RECT needed = textBox;
    // DT_CALCRECT only measures. The measured width lets the highlight cover just the name instead
    // of the whole row.
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    // The highlight starts 1 pixel left of the text and never runs past the row's right edge.
    RECT highlight{textBox.left - 1, box.top, std::min<LONG>(needed.right + 2, box.right), box.bottom};
    FillRect(item.hDC, &highlight, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // A transparent background lets the highlight fill show behind the text.
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // A name too long for the row ends in an ellipsis.
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textBox,
              DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    if ((item.itemState & ODS_FOCUS) != 0)
        DrawFocusRect(item.hDC, &highlight);
}

// A folder drawn with lines and fills, closed or open, in a square `size` pixels wide.
void DirListBox::drawFolder(HDC dc, int left, int top, int size, bool open) const
{
    // These objects are deleted below, only after the inner block has put the previous selections
    // back.
    HPEN line = CreatePen(PS_SOLID, 1, kFolderLine);
    HBRUSH fill = CreateSolidBrush(kFolderFill);
    HBRUSH front = CreateSolidBrush(kFolderFront);
    {
        const GdiSelection pen(dc, line);
        const GdiSelection brush(dc, fill);
        // unit scales the drawing to a 16-unit grid and is never below 1. A size of 24 gives 1,
        // and a size of 32 gives 2.
        const int unit = std::max(1, size / 16);
        const int bodyTop = top + 4 * unit;
        const int bottom = top + size - 2 * unit;
        const int right = left + size - unit;
        // The tab, then the body behind it.
        Rectangle(dc, left + unit, top + 2 * unit, left + 7 * unit, bodyTop + unit);
        Rectangle(dc, left + unit, bodyTop, right, bottom);
        if (open) {
            // The front flap, tilted back: the folder shows its inside.
            const GdiSelection flap(dc, front);
            // The flap's top edge starts 4 units in and reaches the right edge of the square. Its
            // bottom edge sits 2 units inside the body's right side and 1 pixel above the body's
            // bottom.
            const POINT points[] = {{left + 4 * unit, top + 7 * unit},
                                    {left + size, top + 7 * unit},
                                    {right - 2 * unit, bottom - 1},
                                    {left + unit, bottom - 1}};
            Polygon(dc, points, 4);
        }
    }
    DeleteObject(front);
    DeleteObject(fill);
    DeleteObject(line);
}
