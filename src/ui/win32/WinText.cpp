/*
 * Converts between the program's UTF-16 strings and Win32 wide strings for window text.
 */
#include "WinText.h"

#include "analysis/Views.h"
#include "platform/Text.h"
#include "platform/win32/WideText.h"

namespace WinText {

std::u16string windowText(HWND window)
{
    // One extra character for the terminating null; the resize keeps only the count GetWindowTextW
    // reports, which excludes it.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return platform::win32::fromWide(text);
}

void setWindowText(HWND window, std::u16string_view text)
{
    SetWindowTextW(window, platform::win32::wide(text).c_str());
}

std::u16string withLineBreaks(std::u16string_view text)
{
    return platform::replaced(GauModule::withLineFeeds(text), u"\n", u"\r\n");
}

} // namespace WinText
