/*
 * Converts text at the program's edges by hand. UTF-16 goes to UTF-8 here, and UTF-8 is read back
 * through the sequence helpers of Utf8.h. Latin-1 maps byte for byte. Small helpers format decimal
 * numbers, join parts and replace substrings. Malformed input never throws: lone surrogates and
 * ill-formed bytes become U+FFFD.
 */
#include "Text.h"

#include "Utf8.h"

#include <algorithm>

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

void appendCodePoint(std::string &out, char32_t code)
{
    // The code point's range picks 1 to 4 bytes. For example, U+20AC falls in the three-byte
    // branch and gives E2 82 AC.
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

template <typename Unsigned>
std::u16string digitsOf(Unsigned number, bool negative)
{
    // 24 units are enough: the largest uint64 has 20 digits, plus one for the sign.
    char16_t buffer[24];
    char16_t *end = buffer + std::size(buffer);
    char16_t *p = end;
    do {
        *--p = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number != 0);
    if (negative)
        *--p = u'-';
    return std::u16string(p, end);
}

} // namespace

void appendUtf8(std::string &out, std::u16string_view text)
{
    // One byte per code unit is only a lower bound; non-ASCII text grows past it.
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out += char(c);
        } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // A valid pair joins into one code point. For example, D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = U+1F600, written as four bytes.
            appendCodePoint(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            // A high surrogate at the end of the text, or one followed by anything but a low
            // surrogate, lands here as U+FFFD.
            appendCodePoint(out, (isHighSurrogate(c) || isLowSurrogate(c)) ? kReplacement : c);
        }
    }
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    appendUtf8(out, text);
    return out;
}

void appendFromUtf8(std::u16string &out, std::string_view bytes)
{
    const std::size_t start = out.size();
    // A four-byte sequence yields two code units, so units never outnumber bytes. The text is
    // shrunk to the real length at the end.
    out.resize(start + bytes.size()); // never more code units than bytes
    char16_t *o = out.data() + start;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        const std::size_t length = utf8SequenceLength(p, end);
        // Zero means no whole, valid sequence starts here. Stepping one byte lets the next byte be
        // tried as a fresh start.
        if (length == 0) {
            *o++ = kReplacement;
            ++p;
            continue;
        }
        putUtf16(o, decodeUtf8Sequence(p, length));
        p += length;
    }
    out.resize(std::size_t(o - out.data()));
}

std::u16string fromUtf8(std::string_view bytes)
{
    std::u16string text;
    appendFromUtf8(text, bytes);
    return text;
}

std::u16string fromLatin1(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(), [](char c) { return char16_t(static_cast<unsigned char>(c)); });
    return text;
}

std::u16string decimal(std::int64_t number)
{
    const bool negative = number < 0;
    // Unsigned negation gives the magnitude even for INT64_MIN, where negating the signed value
    // would overflow.
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(number) : std::uint64_t(number);
    return digitsOf(magnitude, negative);
}

std::u16string decimal(std::uint64_t number)
{
    return digitsOf(number, false);
}

std::u16string joined(const std::vector<std::u16string> &parts, std::u16string_view separator)
{
    std::u16string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += separator;
        text += parts[i];
    }
    return text;
}

std::u16string replaced(std::u16string text, std::u16string_view from, std::u16string_view to)
{
    // Without this, an empty `from` would match at every position and the loop would never end.
    if (from.empty())
        return text;
    // The search resumes after the inserted `to`, so a replacement that contains `from` is not
    // replaced again. For example, replacing "a" with "ab" in "aa" gives "abab".
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace platform
