/*
 * Turns UTF-16 text into JSON string bytes in UTF-8. quotedSize walks the text with the same split
 * into cases as appendQuoted and adds up what each code unit will take, so quoted() can reserve
 * the exact buffer before appending; the two must change together or the reservation stops
 * matching. QuotedTexts appends each text's JSON form to one buffer and records where each one
 * ends, so text i is read back as the bytes between its neighbour's end and its own.
 */
#include "JsonWriter.h"

namespace report::json {

namespace {

[[nodiscard]] bool isHighSurrogate(char16_t c) noexcept
{
    return c >= 0xD800 && c <= 0xDBFF;
}

[[nodiscard]] bool isLowSurrogate(char16_t c) noexcept
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether the code unit at i opens a surrogate pair.
[[nodiscard]] bool opensPair(std::u16string_view text, std::size_t i) noexcept
{
    // The bounds check comes before text[i + 1] is read, so a high surrogate as the last unit
    // counts as lone.
    return isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]);
}

// The escape of a code unit that needs one ("\n", "\u001f"), else empty.
[[nodiscard]] std::string_view shortEscape(char16_t c) noexcept
{
    switch (c) {
    case u'"':
        return "\\\"";
    case u'\\':
        return "\\\\";
    case u'\b':
        return "\\b";
    case u'\f':
        return "\\f";
    case u'\n':
        return "\\n";
    case u'\r':
        return "\\r";
    case u'\t':
        return "\\t";
    default:
        return {};
    }
}

void appendUnicodeEscape(std::string &out, char16_t c)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(c >> shift) & 0xF];
}

} // namespace

std::size_t quotedSize(std::u16string_view text)
{
    std::size_t size = 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x80) {
            size += (c == u'"' || c == u'\\') ? 2 : 1;
        } else if (c < 0x20) {
            size += shortEscape(c).empty() ? 6 : 2;
        } else if (c < 0x800) {
            size += 2;
        } else if (opensPair(text, i)) {
            // A pair becomes one four-byte UTF-8 sequence, and both of its units are consumed.
            size += 4;
            ++i;
        } else {
            size += (isHighSurrogate(c) || isLowSurrogate(c)) ? 6 : 3;
        }
    }
    return size;
}

void appendQuoted(std::string &out, std::u16string_view text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            out += char(c);
        } else if (c < 0x80) {
            const std::string_view escape = shortEscape(c);
            if (escape.empty())
                appendUnicodeEscape(out, c);
            else
                out += escape;
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (opensPair(text, i)) {
            // U+1F600 is D83D DE00: (0x3D << 10) + 0x200 + 0x10000 = 0x1F600. The ++i consumes the
            // low unit.
            const char32_t code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUnicodeEscape(out, c);
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

std::string quoted(std::u16string_view text)
{
    std::string out;
    out.reserve(quotedSize(text));
    appendQuoted(out, text);
    return out;
}

void QuotedTexts::add(std::u16string_view text)
{
    appendQuoted(m_bytes, text);
    // Each end is the buffer's size after its text, so entry i runs from end i - 1 (or 0) to end
    // i.
    m_ends.push_back(m_bytes.size());
}

} // namespace report::json
