#include "TextFileReader.h"

#include "FaultSeam.h"
#include "PlatformError.h"
#include "Text.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// A file up to this size is read into memory whole, once.
constexpr std::size_t kWholeFile = 1 << 20;
constexpr std::size_t kChunk = 1 << 16;

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their own code points.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Whether none of eight bytes from p on has its high bit set.
bool eightAscii(const unsigned char *p)
{
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

// How many bytes from p on are whole, valid UTF-8 sequences; `invalid` is set at the first byte
// that cannot start or continue one. A sequence cut off by `end` is left for the next call.
std::size_t validUtf8Prefix(const unsigned char *p, const unsigned char *end, bool &invalid)
{
    const unsigned char *const begin = p;
    while (p < end) {
        if (end - p >= 8 && eightAscii(p)) {
            p += 8;
            continue;
        }
        const std::size_t length = utf8SequenceLength(p, end);
        if (length == 0) {
            invalid = !isUtf8SequenceStart(p, end); // else cut off by `end`
            return std::size_t(p - begin);
        }
        p += length;
    }
    return std::size_t(p - begin);
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const unsigned char *bytesOf(const char *p)
{
    return reinterpret_cast<const unsigned char *>(p);
}

} // namespace

void appendWindows1252(std::string_view bytes, std::u16string &out)
{
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t *o = out.data() + start;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *o++ = (byte >= 0x80 && byte <= 0x9F) ? kCp1252High[byte - 0x80] : char16_t(byte);
    }
}

std::u16string decodeText(std::string_view bytes)
{
    std::u16string text;
    if (isAscii(bytes)) {
        appendWindows1252(bytes, text);
        return text;
    }
    bool invalid = false;
    const unsigned char *p = bytesOf(bytes.data());
    if (validUtf8Prefix(p, p + bytes.size(), invalid) != bytes.size() || invalid) {
        appendWindows1252(bytes, text);
        return text;
    }
    // One mark goes; a second one is text.
    appendFromUtf8(text, bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes);
    return text;
}

// --- TextFileReader --------------------------------------------------------------------------------

TextFileReader::TextFileReader(std::unique_ptr<ByteSource> source, std::u16string windowsPath)
    : m_source(std::move(source)), m_windowsPath(std::move(windowsPath))
{
    checkFault(FileOp::ReadText, Operation::Read, m_windowsPath);
    const std::uint64_t size = m_source->sizeHint();
    m_buffer.resize(size <= kWholeFile ? std::size_t(size) + 1 : kChunk);
    start();
}

TextFileReader::TextFileReader(TextFileReader &&) noexcept = default;
TextFileReader &TextFileReader::operator=(TextFileReader &&) noexcept = default;
TextFileReader::~TextFileReader() = default;

TextFileReader TextFileReader::fromBytes(std::string bytes)
{
    TextFileReader reader;
    reader.m_end = bytes.size();
    reader.m_buffer = std::move(bytes);
    reader.start();
    return reader;
}

std::size_t TextFileReader::readSome(char *buffer, std::size_t size)
{
    return m_source->read(buffer, size);
}

void TextFileReader::start()
{
    m_utf8 = chooseUtf8();
    // The mark is skipped even when the rest is not UTF-8: left in, it would hide the first line's
    // first word from whoever reads it.
    if (startsWithMark())
        m_pos += kUtf8Bom.size();
}

// One pass over the whole file, in chunks unless it fits in memory; a file too big for that is read
// again from its start afterwards.
bool TextFileReader::chooseUtf8()
{
    if (m_source)
        fill(m_buffer.size());
    bool invalid = false;
    if (!m_source) {
        const std::size_t skip = startsWithMark() ? kUtf8Bom.size() : 0;
        const unsigned char *p = bytesOf(m_buffer.data()) + m_pos + skip;
        const unsigned char *end = bytesOf(m_buffer.data()) + m_end;
        return validUtf8Prefix(p, end, invalid) == std::size_t(end - p) && !invalid;
    }
    m_source->rewind();
    // A sequence cut off at the end of a chunk is carried over to the next one.
    std::string chunk(kChunk, '\0');
    const unsigned char *begin = bytesOf(chunk.data());
    std::size_t carried = 0;
    bool first = true;
    for (;;) {
        const std::size_t got = readSome(chunk.data() + carried, chunk.size() - carried);
        const unsigned char *p = begin;
        const unsigned char *end = begin + carried + got;
        if (std::exchange(first, false) && std::string_view(chunk.data(), std::min<std::size_t>(carried + got, 3)) == kUtf8Bom)
            p += kUtf8Bom.size();
        const std::size_t valid = validUtf8Prefix(p, end, invalid);
        if (invalid)
            break;
        if (got == 0) {
            invalid = p + valid != end;
            break;
        }
        carried = std::size_t(end - (p + valid));
        std::memmove(chunk.data(), p + valid, carried);
    }
    m_source->rewind();
    m_pos = 0;
    m_end = 0;
    m_buffer.resize(std::max(m_buffer.size(), kChunk));
    return !invalid;
}

bool TextFileReader::refill(std::size_t want)
{
    if (!m_source)
        return m_end > m_pos;
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    while (m_end < want && m_end < m_buffer.size()) {
        const std::size_t got = readSome(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (got == 0) {
            m_source.reset(); // everything is in the buffer now
            break;
        }
        m_end += got;
    }
    return m_end > m_pos;
}

bool TextFileReader::startsWithMark()
{
    fill(kUtf8Bom.size());
    return std::string_view(m_buffer.data() + m_pos, m_end - m_pos).starts_with(kUtf8Bom);
}

void TextFileReader::skipMarkAtLineStart()
{
    // A mark at the start of a line is dropped too (files joined together).
    if (m_utf8 && startsWithMark())
        m_pos += kUtf8Bom.size();
}

bool TextFileReader::atEnd()
{
    return m_pos == m_end && !refill(1);
}

void TextFileReader::decodeInto(std::string_view bytes, std::u16string &out) const
{
    // Both encodings agree on ASCII, the usual content of a panel line.
    if (m_utf8 && !isAscii(bytes))
        appendFromUtf8(out, bytes);
    else
        appendWindows1252(bytes, out);
}

// The end of the whole UTF-8 sequences in [from, to): a sequence cut by the buffer's end waits.
std::size_t TextFileReader::wholeSequences(std::size_t from, std::size_t to) const
{
    if (!m_utf8 || !m_source)
        return to;
    std::size_t lead = to;
    while (lead > from && to - lead < 4 && (static_cast<unsigned char>(m_buffer[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == from)
        return to;
    const auto byte = static_cast<unsigned char>(m_buffer[lead - 1]);
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return (lead - 1) + length > to ? lead - 1 : to;
}

std::u16string TextFileReader::readLine()
{
    std::u16string line;
    readLineBytes([&](std::string_view piece) {
        decodeInto(piece, line);
        return true;
    });
    return line;
}

} // namespace platform
