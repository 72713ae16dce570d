#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The program's texts (std::u16string) in Win32's controls and boxes.
namespace WinText {

// A control or window's text.
[[nodiscard]] std::u16string windowText(HWND window);
void setWindowText(HWND window, std::u16string_view text);

// Two lines separated by a CR alone, as the runs write them, joined by CR LF, which a label and a
// message box break on.
[[nodiscard]] std::u16string withLineBreaks(std::u16string_view text);

} // namespace WinText
