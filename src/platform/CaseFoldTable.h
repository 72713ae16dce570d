#pragma once

#include <cstdint>

namespace platform {

namespace detail {
// Generated from Unicode's CaseFolding.txt by tools/unicode/make-case-tables.py: for each high byte
// of a code unit its block of 256 deltas, added modulo 2^16.
extern const std::uint8_t kFoldBlockOf[256];
extern const std::uint16_t kFoldDeltas[][256];
} // namespace detail

// The case-folded form of one UTF-16 code unit (Unicode's common and simple folding, mostly the
// lower case): what sorting without regard to case compares. Surrogates are unchanged.
[[nodiscard]] inline char16_t foldChar(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    return char16_t(c + detail::kFoldDeltas[detail::kFoldBlockOf[c >> 8]][c & 0xFF]);
}

} // namespace platform
