#include "DirListBox.h"

#include "Twips.h"
#include "WinText.h"

#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

#include <windowsx.h>

#include <algorithm>

namespace {

// The folder picture's colours: a manila body with a darker outline.
constexpr COLORREF kFolderFill = RGB(240, 200, 90);
constexpr COLORREF kFolderFront = RGB(252, 224, 130);
constexpr COLORREF kFolderLine = RGB(150, 110, 30);

bool isDriveText(std::u16string_view text)
{
    return platform::startsWithDrive(text) && (text.size() == 2 || text[2] == u' ');
}

std::u16string joined(std::u16string_view folder, std::u16string_view name)
{
    return platform::withTrailingBackslash(folder) + std::u16string(name);
}

// The names of a path below its root: "C:\FS98\AIRCRAFT" gives FS98 and AIRCRAFT.
std::vector<std::u16string> namesBelowRoot(std::u16string_view path)
{
    std::vector<std::u16string> names;
    std::u16string_view rest = path.size() > 3 ? path.substr(3) : std::u16string_view();
    while (!rest.empty()) {
        const std::size_t end = rest.find(u'\\');
        if (end != 0)
            names.emplace_back(rest.substr(0, end));
        if (end == std::u16string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return names;
}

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
    : m_list(list), m_fs(fs), m_changed(std::move(changed))
{
    m_iconSize = MulDiv(16, Twips::screenDpi().y, 96);
    TEXTMETRICW metrics{};
    if (HDC dc = GetDC(m_list)) {
        const GdiSelection font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_list, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &metrics);
        ReleaseDC(m_list, dc);
    }
    ListBox_SetItemHeight(m_list, 0, std::max<int>(metrics.tmHeight, m_iconSize) + 2);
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
    m_changed();
}

void DirListBox::followDrive(std::u16string_view drive)
{
    try {
        setPath(drive);
    } catch (const platform::PlatformError &) {
        // A drive that is not ready, as a drive with no medium: the user picks another.
    }
}

void DirListBox::openHighlighted()
{
    const int row = ListBox_GetCurSel(m_list);
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return;
    try {
        setPath(m_rows[static_cast<std::size_t>(row)].folder);
    } catch (const platform::PlatformError &) {
        // A folder that went away or cannot be read: the list stays where it was.
        MessageBeep(MB_OK);
    }
}

std::u16string DirListBox::folderOf(std::u16string_view text) const
{
    return isDriveText(text) ? m_fs.currentFolder(platform::upperDriveLetter(text[0])) : std::u16string(text);
}

void DirListBox::display(const std::u16string &folder, const std::vector<std::u16string> &subfolders)
{
    std::vector<Row> rows;
    const std::u16string root = folder.substr(0, 3);
    rows.push_back({root, root, 0, true});
    std::u16string current = root;
    for (const std::u16string &name : namesBelowRoot(folder)) {
        current = joined(current, name);
        rows.push_back({name, current, static_cast<int>(rows.size()), true});
    }
    const std::size_t openRow = rows.size() - 1;
    const int subLevel = static_cast<int>(rows.size());
    for (const std::u16string &name : subfolders)
        rows.push_back({name, joined(folder, name), subLevel, false});

    m_path = folder;
    m_rows = std::move(rows);
    SetWindowRedraw(m_list, FALSE);
    ListBox_ResetContent(m_list);
    for (const Row &row : m_rows)
        ListBox_AddString(m_list, WinText::wide(row.name).c_str());
    ListBox_SetCurSel(m_list, static_cast<int>(openRow));
    SetWindowRedraw(m_list, TRUE);
    InvalidateRect(m_list, nullptr, TRUE);
}

void DirListBox::draw(const DRAWITEMSTRUCT &item) const
{
    const RECT &box = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &box, GetSysColorBrush(COLOR_WINDOW));
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= m_rows.size()) {
        if ((item.itemState & ODS_FOCUS) != 0)
            DrawFocusRect(item.hDC, &box);
        return;
    }
    const Row &row = m_rows[item.itemID];
    const int step = m_iconSize * 3 / 4;
    const int iconLeft = box.left + 2 + row.level * step;
    drawFolder(item.hDC, iconLeft, box.top + (box.bottom - box.top - m_iconSize) / 2, m_iconSize, row.open);

    const std::wstring text = WinText::wide(row.name);
    RECT textBox{iconLeft + m_iconSize + 3, box.top, box.right, box.bottom};
    RECT needed = textBox;
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    RECT highlight{textBox.left - 1, box.top, std::min<LONG>(needed.right + 2, box.right), box.bottom};
    FillRect(item.hDC, &highlight, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textBox,
              DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    if ((item.itemState & ODS_FOCUS) != 0)
        DrawFocusRect(item.hDC, &highlight);
}

// A folder drawn with lines and fills, closed or open, in a square `size` pixels wide.
void DirListBox::drawFolder(HDC dc, int left, int top, int size, bool open) const
{
    HPEN line = CreatePen(PS_SOLID, 1, kFolderLine);
    HBRUSH fill = CreateSolidBrush(kFolderFill);
    HBRUSH front = CreateSolidBrush(kFolderFront);
    {
        const GdiSelection pen(dc, line);
        const GdiSelection brush(dc, fill);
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
