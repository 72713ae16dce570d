/*
 * Holds the window set-up the forms share. The three fonts are function statics owned by
 * unique_ptr with a DeleteObject deleter, so they are made on first use and deleted as the program
 * ends. Icons are cached per pixel size and never freed. The hidden owner is made on first call
 * and kept. The other helpers keep no state.
 */
#include "WindowSetup.h"

#include "Twips.h"
#include "WinText.h"
#include "resource.h"

#include "platform/win32/WideText.h"

#include <commctrl.h>

#include <map>
#include <memory>
#include <string>

namespace WindowSetup {

namespace {

struct FontDeleter
{
    void operator()(HFONT font) const noexcept { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The face the system maps to its dialog font: Microsoft Sans Serif on Windows, whose widths are
// those of MS Sans Serif that the windows' sizes were made for; Tahoma under Wine.
constexpr wchar_t kDialogFace[] = L"MS Shell Dlg";

// Hundredths of a point: the size is 8.25 point, or 9.75 for a title.
HFONT makeFont(int hundredthsOfPoint, int weight)
{
    LOGFONTW wanted{};
    // A negative height asks for the character height, not the cell: hundredths of a point times
    // DPI over 7200 (72 points an inch times 100). At 96 DPI, 825 gives MulDiv(825, 96, 7200) = 11
    // pixels.
    wanted.lfHeight = -MulDiv(hundredthsOfPoint, Twips::screenDpi().y, 7200);
    wanted.lfWeight = weight;
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfOutPrecision = OUT_DEFAULT_PRECIS;
    wanted.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    wanted.lfQuality = DEFAULT_QUALITY;
    wanted.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // lstrcpynW truncates to LF_FACESIZE characters, the null included.
    lstrcpynW(wanted.lfFaceName, kDialogFace, LF_FACESIZE);
    return CreateFontIndirectW(&wanted);
}

BOOL CALLBACK setDialogFont(HWND control, LPARAM)
{
    setFont(control, Font::Dialog);
    return TRUE;
}

} // namespace

HFONT font(Font which)
{
    static const FontHandle dialog(makeFont(825, FW_NORMAL));
    static const FontHandle dialogBold(makeFont(825, FW_BOLD));
    static const FontHandle titleBold(makeFont(975, FW_BOLD));
    switch (which) {
    case Font::DialogBold:
        return dialogBold.get();
    case Font::TitleBold:
        return titleBold.get();
    case Font::Dialog:
        // Dialog, and any value the switch does not name, gets the normal dialog font.
        break;
    }
    return dialog.get();
}

void setFont(HWND control, Font which)
{
    // FALSE: the control is not redrawn now; it takes the font on its next paint.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font(which)), FALSE);
}

void useDialogFont(HWND window)
{
    // EnumChildWindows reaches nested children too; the callback returns TRUE so that the walk
    // goes on.
    EnumChildWindows(window, setDialogFont, 0);
}

HICON programIcon(int size)
{
    // LoadImage without LR_SHARED makes a copy the caller would own; these copies are kept.
    static std::map<int, HICON> icons;
    // operator[] inserts a null entry for a new size, so a load that failed is tried again on the
    // next call.
    HICON &icon = icons[size];
    if (icon == nullptr)
        icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_DIALTRIM), IMAGE_ICON,
                                             size, size, LR_DEFAULTCOLOR));
    return icon;
}

void useProgramIcon(HWND window)
{
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(programIcon(GetSystemMetrics(SM_CXICON))));
    SendMessageW(window, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(programIcon(GetSystemMetrics(SM_CXSMICON))));
}

void centreOnScreen(HWND window)
{
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame{};
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // The work area leaves out the task bar. A 600-pixel frame in a 0 to 1920 work area goes to
    // left 660.
    SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void fitToText(HWND label)
{
    const std::wstring text = platform::win32::wide(WinText::windowText(label));
    HDC dc = GetDC(label);
    if (dc == nullptr)
        return;
    // The label's own font is selected so that the measurement matches what the label draws; the
    // previous object is put back before the DC is released.
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, 0, 0};
    // DT_CALCRECT draws nothing: from a rect at 0,0 it sets right and bottom to the size the one
    // line needs.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, needed.right, needed.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND createToolTips(HWND window)
{
    HWND toolTips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    // Topmost, so the tips appear above every window.
    SetWindowPos(toolTips, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return toolTips;
}

void addToolTip(HWND toolTips, HWND control, std::u16string_view text)
{
    std::wstring tip = platform::win32::wide(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the control's handle; TTF_SUBCLASS lets the tool tip watch the
    // control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = tip.data(); // copied by the tool tip window
    SendMessageW(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

HWND hiddenOwner()
{
    // A static initialised once; WS_POPUP with no parent makes it a top-level window, and it is
    // never shown.
    static const HWND owner = CreateWindowExW(0, WC_STATICW, L"Dialtrim", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                              GetModuleHandleW(nullptr), nullptr);
    return owner;
}

} // namespace WindowSetup
