#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The program's texts (std::u16string) and Win32's (WCHAR, the same UTF-16 units).
namespace WinText {

[[nodiscard]] inline std::wstring wide(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

[[nodiscard]] inline std::u16string u16(std::wstring_view text)
{
    return {text.begin(), text.end()};
}

// A control or window's text.
[[nodiscard]] std::u16string windowText(HWND window);
void setWindowText(HWND window, std::u16string_view text);

// Two lines separated by a CR alone, as the runs write them, joined by CR LF, which a label and a
// message box break on.
[[nodiscard]] std::u16string withLineBreaks(std::u16string_view text);

} // namespace WinText
