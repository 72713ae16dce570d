#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// Windows' WCHAR and the program's char16_t are the same UTF-16 code units; these only change the type.
[[nodiscard]] inline std::wstring wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

[[nodiscard]] inline std::u16string fromWide(std::wstring_view text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace platform::win32
