#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Where a text file's bytes come from: each platform opens its files as one of these.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 at the end. Throws PlatformError.
    [[nodiscard]] virtual std::size_t read(char *buffer, std::size_t size) = 0;
    // Back to the first byte. Throws PlatformError.
    virtual void rewind() = 0;
    // The size the file said it had when it was opened: only a hint for the buffer.
    [[nodiscard]] virtual std::uint64_t sizeHint() const = 0;
};

// A text file read line by line with an end-of-file test, the way the simulator's files are read:
// a line ends at CR, at CR LF, or at LF alone; the last line needs no terminator, and an empty file
// has no line. Valid UTF-8 is read as UTF-8, anything else as Windows-1252 (its five undefined
// bytes map to the same code points, as on Windows); the choice is made once for the whole file.
// A UTF-8 byte-order mark at the start of the file, or of a line, is skipped. NUL and other
// control bytes are ordinary characters.
//
// The file is streamed, so memory stays bounded whatever its size or its longest line: a large file
// is read twice, once to choose the encoding and once for its lines. A line can be had as bytes,
// where they lie, and only what is wanted of it decoded. Move-only.
class TextFileReader
{
public:
    // Reads the source from its start; windowsPath names the file in failures. Asks the fault seam
    // (ReadText) first. Throws PlatformError.
    TextFileReader(std::unique_ptr<ByteSource> source, std::u16string windowsPath);
    // For decoding bytes already in memory (tests, fuzzing).
    [[nodiscard]] static TextFileReader fromBytes(std::string bytes);

    TextFileReader(TextFileReader &&) noexcept;
    TextFileReader &operator=(TextFileReader &&) noexcept;
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;
    ~TextFileReader();

    [[nodiscard]] bool atEnd();
    // The next line without its terminator. Only valid while !atEnd(); the empty text after.
    std::u16string readLine();

    // The next line as the file's bytes, in pieces, in order: one piece unless the line is longer
    // than what is read at a time, and every piece ends with a whole character. A mark at the line's
    // start is already skipped. Once `piece` returns false the rest of the line is skipped unseen.
    template <typename Piece>
    void readLineBytes(Piece &&piece);
    // Whether the file's bytes are UTF-8 (else Windows-1252).
    [[nodiscard]] bool isUtf8() const noexcept { return m_utf8; }
    // Decodes bytes of this file that end with a whole character, appending to `out`.
    void decodeInto(std::string_view bytes, std::u16string &out) const;

private:
    TextFileReader() = default;
    void start();
    [[nodiscard]] bool chooseUtf8();
    // Makes at least `want` unread bytes available unless the file ends first; false when none is.
    bool fill(std::size_t want) { return m_end - m_pos >= want || refill(want); }
    bool refill(std::size_t want);
    [[nodiscard]] bool startsWithMark();
    void skipMarkAtLineStart();
    [[nodiscard]] std::size_t wholeSequences(std::size_t from, std::size_t to) const;
    [[nodiscard]] std::size_t readSome(char *buffer, std::size_t size);

    std::unique_ptr<ByteSource> m_source; // null once everything is in the buffer
    std::u16string m_windowsPath;
    std::string m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_utf8 = true;
};

// Decodes bytes the same way: UTF-8 (a leading byte-order mark skipped) when valid, else Windows-1252.
[[nodiscard]] std::u16string decodeText(std::string_view bytes);
// Windows-1252 as Windows decodes it, one code unit per byte, appended to `out`.
void appendWindows1252(std::string_view bytes, std::u16string &out);

namespace detail {

// The first CR or LF from p on, else end; eight bytes at a time.
[[nodiscard]] inline const char *findLineEnd(const char *p, const char *end) noexcept
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t lf = word ^ (ones * '\n');
        const std::uint64_t cr = word ^ (ones * '\r');
        // A byte that is zero sets its high bit here, and the lowest such byte comes first.
        const std::uint64_t found = (((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs;
        if (found != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return p + std::countr_zero(found) / 8;
            break;
        }
    }
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

} // namespace detail

template <typename Piece>
void TextFileReader::readLineBytes(Piece &&piece)
{
    if (!fill(1))
        return;
    skipMarkAtLineStart();
    bool wanted = true;
    for (;;) {
        if (!fill(1))
            return;
        const char *const data = m_buffer.data();
        const char *const begin = data + m_pos;
        const char *const end = data + m_end;
        const char *const stop = detail::findLineEnd(begin, end);
        if (stop == end) {
            // No end of line in the buffer yet: hand on what is whole and read on.
            const std::size_t whole = wholeSequences(m_pos, m_end);
            if (wanted && whole > m_pos)
                wanted = piece(std::string_view(begin, whole - m_pos));
            m_pos = whole;
            if (!fill(m_end - m_pos + 1))
                return;
            continue;
        }
        if (wanted && stop > begin)
            piece(std::string_view(begin, std::size_t(stop - begin)));
        m_pos = std::size_t(stop - data) + 1;
        if (*stop == '\r' && fill(1) && m_buffer[m_pos] == '\n')
            ++m_pos;
        return;
    }
}

} // namespace platform
