#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

// The program's message boxes: Windows' own, with the flags as the windows give them (36: Yes and
// No with a question icon; 64: OK with an information icon; 16: OK with an error icon). While one
// is open no other window of the program takes input.
namespace MsgBox {

// Returns the answer (IDOK, IDYES, IDNO: GauModule::Msg's values). A CR alone in the prompt
// separates two lines.
int show(HWND owner, std::u16string_view prompt, int flags, std::u16string_view title);

// The prompt of the box that reports a failure: its message, or "Unexpected failure" for what is
// no std::exception.
[[nodiscard]] std::u16string failureMessage(std::exception_ptr failure);

} // namespace MsgBox
