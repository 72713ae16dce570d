#include "WineRegistry.h"

#include "HostFileReader.h"

#include "platform/Text.h"
#include "platform/TextFileReader.h"
#include "platform/WinNames.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace platform::wine {

namespace {

constexpr std::string_view kSignature = "WINE REGISTRY Version 2";
constexpr std::string_view kWin64 = "#arch=win64";
constexpr int kRegSz = 1;
constexpr int kRegExpandSz = 2;

constexpr std::size_t kChunk = 1 << 16;

// One line of system.reg, without its LF (or CR LF: a copy may have been edited).
struct Line
{
    std::string_view text;
    bool cut = false;  // longer than kMaxLineBytes: only its start is here
    bool ended = true; // by an LF; the last line of a file may lack it
};

// The lines of system.reg, from bytes in memory or streamed from the file with bounded memory.
// A line given stays valid until the next call.
class RegLines
{
public:
    // Non-owning, both: the bytes or the file outlive the lines.
    explicit RegLines(std::string_view bytes) : m_data(bytes.data()), m_end(bytes.size()) {}
    explicit RegLines(HostFileReader &file) : m_file(&file) {}

    std::optional<Line> next()
    {
        if (!fill())
            return std::nullopt;
        std::size_t searched = 0; // bytes of this line known to hold no LF
        for (;;) {
            const void *lf = std::memchr(m_data + m_pos + searched, '\n', m_end - m_pos - searched);
            if (lf) {
                const std::size_t end = std::size_t(static_cast<const char *>(lf) - m_data);
                const Line line = lineOf(std::string_view(m_data + m_pos, end - m_pos), true);
                m_pos = end + 1;
                return line;
            }
            searched = m_end - m_pos;
            // One byte more than a line may keep: a CR before the LF is not part of it.
            if (searched > WineRegistry::kMaxLineBytes + 1)
                return longLine();
            if (!readMore()) {
                const Line line = lineOf(std::string_view(m_data + m_pos, m_end - m_pos), false);
                m_pos = m_end;
                return line;
            }
        }
    }

private:
    static Line lineOf(std::string_view text, bool ended)
    {
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        if (text.size() > WineRegistry::kMaxLineBytes)
            return {text.substr(0, WineRegistry::kMaxLineBytes), true, ended};
        return {text, false, ended};
    }

    // At least one unread byte, unless the bytes have ended.
    bool fill() { return m_pos < m_end || readMore(); }

    // Keeps the unread bytes and adds what the file gives next; false at its end.
    bool readMore()
    {
        if (!m_file)
            return false;
        const std::size_t unread = m_end - m_pos;
        if (m_pos > 0)
            std::memmove(m_buffer.data(), m_buffer.data() + m_pos, unread);
        m_pos = 0;
        m_end = unread;
        if (m_buffer.size() - m_end < kChunk)
            m_buffer.resize(std::max(m_buffer.size() * 2, m_end + kChunk));
        m_data = m_buffer.data();
        const std::size_t got = m_file->read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        if (got == 0) {
            m_file = nullptr;
            return false;
        }
        m_end += got;
        return true;
    }

    // A line too long to keep: its start is kept, the rest read past up to its LF.
    Line longLine()
    {
        m_long.assign(m_data + m_pos, WineRegistry::kMaxLineBytes);
        m_pos = m_end;
        for (;;) {
            if (!fill())
                return {m_long, true, false};
            if (const void *lf = std::memchr(m_data + m_pos, '\n', m_end - m_pos)) {
                m_pos = std::size_t(static_cast<const char *>(lf) - m_data) + 1;
                return {m_long, true, true};
            }
            m_pos = m_end;
        }
    }

    HostFileReader *m_file = nullptr;
    std::string m_buffer; // what was read of the file and not yet given out
    const char *m_data = nullptr; // the bytes given, or m_buffer's
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::string m_long;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::size_t skipSpaces(std::string_view line, std::size_t pos)
{
    while (pos < line.size() && isSpace(line[pos]))
        ++pos;
    return pos;
}

int digitValue(char c, int base)
{
    int value = base;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Up to maxDigits digits of the base at pos; the fallback when there is none.
char16_t readNumber(std::string_view line, std::size_t &pos, int base, int maxDigits, char16_t fallback)
{
    int value = 0;
    int digits = 0;
    for (int digit = 0; digits < maxDigits && pos < line.size() && (digit = digitValue(line[pos], base)) >= 0; ++digits) {
        value = value * base + digit;
        ++pos;
    }
    return digits == 0 ? fallback : static_cast<char16_t>(value);
}

// The character an escape stands for; pos is just after the backslash and within the line.
char16_t readEscape(std::string_view line, std::size_t &pos)
{
    const char c = line[pos++];
    switch (c) {
    case 'a': return u'\a';
    case 'b': return u'\b';
    case 'e': return 0x1B;
    case 'f': return u'\f';
    case 'n': return u'\n';
    case 'r': return u'\r';
    case 't': return u'\t';
    case 'v': return u'\v';
    case 'x': return readNumber(line, pos, 16, 4, u'x');
    default: break;
    }
    if (c >= '0' && c <= '7') {
        --pos;
        return readNumber(line, pos, 8, 3, 0);
    }
    return static_cast<unsigned char>(c); // \\ \" \[ \] and any other character stand for themselves
}

// An escaped text from pos up to the unescaped `close`, pos then just after it; nullopt when the
// line ends first. Wine writes ASCII only; other bytes are taken as a text file's would be.
std::optional<std::u16string> readEscaped(std::string_view line, std::size_t &pos, char close)
{
    std::u16string text;
    std::size_t runStart = pos;
    while (pos < line.size()) {
        const char c = line[pos];
        if (c != close && c != '\\') {
            ++pos;
            continue;
        }
        text += decodeText(line.substr(runStart, pos - runStart));
        ++pos;
        if (c == close)
            return text;
        if (pos == line.size())
            return std::nullopt;
        text += readEscape(line, pos);
        runStart = pos;
    }
    return std::nullopt;
}

std::u16string untilNul(std::u16string text)
{
    const std::size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    return text;
}

// Hex bytes "41,00,42,00" from pos; a '\' at the end of a line continues on the next one.
std::optional<std::string> readHexBytes(RegLines &lines, Line line, std::size_t pos)
{
    std::string bytes;
    for (;;) {
        pos = skipSpaces(line.text, pos);
        while (pos < line.text.size() && digitValue(line.text[pos], 16) >= 0) {
            int value = 0;
            for (int digit = 0; pos < line.text.size() && (digit = digitValue(line.text[pos], 16)) >= 0; ++pos)
                value = std::min(value * 16 + digit, 0x100);
            if (value > 0xFF || bytes.size() == WineRegistry::kMaxLineBytes)
                return std::nullopt;
            bytes += static_cast<char>(value);
            pos = skipSpaces(line.text, pos);
            if (pos < line.text.size() && line.text[pos] == ',')
                pos = skipSpaces(line.text, pos + 1);
        }
        if (pos == line.text.size() && line.cut)
            return std::nullopt; // the value goes on beyond what was kept
        if (pos == line.text.size() || line.text[pos] != '\\') {
            // Wine ends every line; a last line without its end may have lost bytes of the value.
            if (!line.ended)
                return std::nullopt;
            return bytes;
        }
        std::optional<Line> next = lines.next();
        if (!next)
            return std::nullopt; // cut off in the middle of the value
        line = *next;
        pos = 0;
    }
}

std::u16string fromUtf16Le(std::string_view bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = static_cast<char16_t>(low | (high << 8));
    }
    return text;
}

bool isTextType(int type)
{
    return type == kRegSz || type == kRegExpandSz;
}

// The type number of "str(N):" or "hex(N):" with pos just after '('; pos then after the colon.
std::optional<int> readType(std::string_view line, std::size_t &pos)
{
    int type = 0;
    int digits = 0;
    for (int digit = 0; pos < line.size() && (digit = digitValue(line[pos], 16)) >= 0; ++pos, ++digits)
        type = std::min(type * 16 + digit, 0x10000);
    if (digits == 0 || !line.substr(pos).starts_with("):"))
        return std::nullopt;
    pos += 2;
    return type;
}

// "str(N):" data with pos just after the type: its text when N is a text type.
std::optional<std::u16string> readStrData(std::string_view line, std::size_t pos, int type)
{
    if (!line.substr(pos).starts_with('"'))
        return std::nullopt;
    ++pos;
    std::optional<std::u16string> value = readEscaped(line, pos, '"');
    return (value && !isTextType(type)) ? std::u16string() : value;
}

// "hex(N):" data with pos just after the type: UTF-16LE text when N is a text type.
std::optional<std::u16string> readHexData(RegLines &lines, const Line &line, std::size_t pos, int type)
{
    const std::optional<std::string> bytes = readHexBytes(lines, line, pos);
    if (!bytes)
        return std::nullopt;
    return isTextType(type) ? fromUtf16Le(*bytes) : std::u16string();
}

// A value's data from pos: its text, the empty text for data that is not text, nullopt when damaged.
std::optional<std::u16string> readData(RegLines &lines, const Line &line, std::size_t pos)
{
    const std::string_view rest = line.text.substr(pos);
    if (rest.starts_with('"')) {
        ++pos;
        return readEscaped(line.text, pos, '"');
    }
    const bool isStr = rest.starts_with("str(");
    if (isStr || rest.starts_with("hex(")) {
        pos += 4;
        const std::optional<int> type = readType(line.text, pos);
        if (!type)
            return std::nullopt;
        return isStr ? readStrData(line.text, pos, *type) : readHexData(lines, line, pos, *type);
    }
    if (rest.starts_with("hex:") || rest.starts_with("dword:"))
        return std::u16string();
    return std::nullopt;
}

// The name of a value line ("Name"= or @=), pos then at its data; nullopt for any other line.
std::optional<std::u16string> readValueName(std::string_view line, std::size_t &pos)
{
    std::optional<std::u16string> name;
    if (line[pos] == '@') {
        name = std::u16string();
        ++pos;
    } else if (line[pos] == '"') {
        ++pos;
        name = readEscaped(line, pos, '"');
    }
    if (!name)
        return std::nullopt;
    pos = skipSpaces(line, pos);
    if (pos == line.size() || line[pos] != '=')
        return std::nullopt;
    pos = skipSpaces(line, pos + 1);
    return name;
}

// The keys to look in, in the order they are tried, in upper case.
std::vector<std::u16string> candidateKeys(std::u16string_view keyPath, bool win64)
{
    const std::u16string key = upperName(keyPath);
    constexpr std::u16string_view software = u"SOFTWARE\\";
    std::vector<std::u16string> keys;
    if (win64 && key.starts_with(software))
        keys.push_back(std::u16string(software) + u"WOW6432NODE\\" + key.substr(software.size()));
    keys.push_back(key);
    return keys;
}

// Which of the keys a section line "[escaped\\path] seconds" opens, or -1.
std::ptrdiff_t sectionIndex(std::string_view line, std::size_t pos, const std::vector<std::u16string> &keys)
{
    ++pos;
    const std::optional<std::u16string> name = readEscaped(line, pos, ']');
    if (!name)
        return -1;
    const std::u16string upper = upperName(*name);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == upper)
            return std::ptrdiff_t(i);
    }
    return -1;
}

// One pass over the file: the header up to the first key ("#arch=win64" there makes the prefix a
// 64-bit one), then the sections of the keys looked for; the value as each key holds it (the
// later of two wins). Nothing when the file is no registry.
std::vector<std::optional<std::u16string>> findValues(RegLines &lines, std::u16string_view keyPath,
                                                      const std::u16string &upperValueName)
{
    const std::optional<Line> first = lines.next();
    if (!first || first->text != kSignature)
        return {};
    bool win64 = false;
    std::vector<std::u16string> keys; // known once the header ends
    std::vector<std::optional<std::u16string>> found;
    std::ptrdiff_t current = -1;
    while (const std::optional<Line> line = lines.next()) {
        std::size_t pos = skipSpaces(line->text, 0);
        const bool opensKey = pos < line->text.size() && line->text[pos] == '[';
        if (keys.empty()) {
            if (!opensKey) {
                win64 = win64 || line->text.substr(pos) == kWin64;
                continue;
            }
            keys = candidateKeys(keyPath, win64);
            found.resize(keys.size());
        }
        if (pos == line->text.size())
            continue;
        if (opensKey) {
            current = sectionIndex(line->text, pos, keys);
            continue;
        }
        if (current < 0)
            continue;
        const std::optional<std::u16string> name = readValueName(line->text, pos);
        if (!name || upperName(*name) != upperValueName)
            continue;
        if (std::optional<std::u16string> data = readData(lines, *line, pos))
            found[std::size_t(current)] = untilNul(*std::move(data));
    }
    return found;
}

std::u16string firstFound(std::vector<std::optional<std::u16string>> found)
{
    for (std::optional<std::u16string> &value : found) {
        if (value)
            return *std::move(value);
    }
    return {};
}

} // namespace

WineRegistry WineRegistry::load(const std::string &prefixFolder)
{
    WineRegistry registry;
    if (!prefixFolder.empty())
        registry.m_hostPath = prefixFolder + "/system.reg";
    return registry;
}

WineRegistry WineRegistry::fromBytes(std::string systemReg)
{
    WineRegistry registry;
    registry.m_text = std::move(systemReg);
    return registry;
}

std::u16string WineRegistry::localMachineValue(std::u16string_view keyPath, std::u16string_view valueName) const
{
    const std::u16string upperValueName = upperName(valueName);
    if (m_hostPath.empty()) {
        RegLines lines(m_text);
        return firstFound(findValues(lines, keyPath, upperValueName));
    }
    std::optional<HostFileReader> file = HostFileReader::openIfPresent(m_hostPath, kMaxFileBytes);
    if (!file)
        return {};
    RegLines lines(*file);
    return firstFound(findValues(lines, keyPath, upperValueName));
}

} // namespace platform::wine
