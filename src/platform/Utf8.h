#pragma once

#include <cstddef>

namespace platform {

// Length of the well-formed UTF-8 sequence that starts at p, or 0 when none does: no overlong forms,
// no surrogates, nothing above U+10FFFF, so that only text that really is UTF-8 is taken for it.
[[nodiscard]] inline std::size_t utf8SequenceLength(const unsigned char *p, const unsigned char *end) noexcept
{
    const unsigned char lead = *p;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (std::size_t(end - p) < length || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Whether the bytes from p to end, fewer than a whole sequence, begin a well-formed one that the
// bytes after end could complete.
[[nodiscard]] inline bool isUtf8SequenceStart(const unsigned char *p, const unsigned char *end) noexcept
{
    const unsigned char lead = *p;
    const std::size_t length = (lead >= 0xC2 && lead <= 0xDF) ? 2 : (lead >= 0xE0 && lead <= 0xEF) ? 3
                             : (lead >= 0xF0 && lead <= 0xF4) ? 4 : 0;
    if (length == 0 || std::size_t(end - p) >= length)
        return false;
    if (end - p >= 2) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        if (p[1] < low || p[1] > high)
            return false;
    }
    for (const unsigned char *q = p + 2; q < end; ++q) {
        if ((*q & 0xC0) != 0x80)
            return false;
    }
    return true;
}

// The code point of a well-formed sequence of `length` bytes at p (see utf8SequenceLength).
[[nodiscard]] inline char32_t decodeUtf8Sequence(const unsigned char *p, std::size_t length) noexcept
{
    static constexpr unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = p[0] & leadMask[length];
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (p[i] & 0x3F);
    return code;
}

// Writes a code point as UTF-16 (a surrogate pair beyond the Basic Multilingual Plane) at `out`,
// which then stands after it.
inline void putUtf16(char16_t *&out, char32_t code) noexcept
{
    if (code < 0x10000) {
        *out++ = char16_t(code);
    } else {
        *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
}

} // namespace platform
