#pragma once

#include <cstdint>

namespace platform {

namespace detail {
// Generated from Unicode's character database by tools/unicode/make-case-tables.py: for each high
// byte of a code unit its block of 256 deltas, added modulo 2^16.
extern const std::uint8_t kUpperBlockOf[256];
extern const std::uint16_t kUpperDeltas[][256];
} // namespace detail

// The upper case of one UTF-16 code unit as Windows and Wine match file names: Unicode's simple
// mapping where it goes both ways, one unit to one, surrogates unchanged. Nothing outside ASCII maps
// into ASCII ("ı" and "ſ" stay), "ß" stays "ß", and neither title-case nor variant forms change
// ("ǅ", "µ", "ς" stay).
[[nodiscard]] inline char16_t upperChar(char16_t c) noexcept
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
    return char16_t(c + detail::kUpperDeltas[detail::kUpperBlockOf[c >> 8]][c & 0xFF]);
}

} // namespace platform
