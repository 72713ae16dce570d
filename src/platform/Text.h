#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program's text is UTF-16 (std::u16string), as Windows' WCHAR and Qt's QString hold it; these
// are the conversions at its edges.

// UTF-8 bytes of a text; a lone surrogate, which UTF-8 cannot hold, becomes U+FFFD.
[[nodiscard]] std::string toUtf8(std::u16string_view text);
void appendUtf8(std::string &out, std::u16string_view text);
// A text from UTF-8 bytes; each byte of an ill-formed sequence becomes one U+FFFD.
[[nodiscard]] std::u16string fromUtf8(std::string_view bytes);
void appendFromUtf8(std::u16string &out, std::string_view bytes);
// A text from bytes that are ASCII (or Latin-1): one code unit per byte.
[[nodiscard]] std::u16string fromLatin1(std::string_view bytes);

// Plain decimal digits, a minus sign for a negative number.
[[nodiscard]] std::u16string decimal(std::int64_t number);
[[nodiscard]] std::u16string decimal(std::uint64_t number);
[[nodiscard]] inline std::u16string decimal(int number) { return decimal(std::int64_t(number)); }

// The parts joined with a separator between them.
[[nodiscard]] std::u16string joined(const std::vector<std::u16string> &parts, std::u16string_view separator);
// Every occurrence of `from` replaced by `to`.
[[nodiscard]] std::u16string replaced(std::u16string text, std::u16string_view from, std::u16string_view to);

} // namespace platform
