#include "WineRegistry.h"

#include "HostFiles.h"

#include "platform/PlatformError.h"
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

// The next line of system.reg from pos, without its LF (or CR LF: a copy may have been edited).
std::string_view nextLine(std::string_view text, std::size_t &pos)
{
    const std::size_t start = pos;
    // An empty registry has no data pointer at all, and memchr must not be handed a null one.
    const void *found = start < text.size() ? std::memchr(text.data() + start, '\n', text.size() - start) : nullptr;
    const std::size_t end = found ? std::size_t(static_cast<const char *>(found) - text.data()) : text.size();
    pos = found ? end + 1 : end;
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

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
std::optional<std::string> readHexBytes(std::string_view text, std::size_t &next, std::string_view line, std::size_t pos)
{
    std::string bytes;
    for (;;) {
        pos = skipSpaces(line, pos);
        while (pos < line.size() && digitValue(line[pos], 16) >= 0) {
            int value = 0;
            for (int digit = 0; pos < line.size() && (digit = digitValue(line[pos], 16)) >= 0; ++pos)
                value = std::min(value * 16 + digit, 0x100);
            if (value > 0xFF)
                return std::nullopt;
            bytes += static_cast<char>(value);
            pos = skipSpaces(line, pos);
            if (pos < line.size() && line[pos] == ',')
                pos = skipSpaces(line, pos + 1);
        }
        const bool lastLine = next == text.size();
        if (pos == line.size() || line[pos] != '\\') {
            // Wine ends every line; a last line without its end may have lost bytes of the value.
            if (lastLine && !text.ends_with('\n'))
                return std::nullopt;
            return bytes;
        }
        if (lastLine)
            return std::nullopt; // cut off in the middle of the value
        line = nextLine(text, next);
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
std::optional<std::u16string> readHexData(std::string_view text, std::size_t &next, std::string_view line,
                                          std::size_t pos, int type)
{
    const std::optional<std::string> bytes = readHexBytes(text, next, line, pos);
    if (!bytes)
        return std::nullopt;
    return isTextType(type) ? fromUtf16Le(*bytes) : std::u16string();
}

// A value's data from pos: its text, the empty text for data that is not text, nullopt when damaged.
std::optional<std::u16string> readData(std::string_view text, std::size_t &next, std::string_view line, std::size_t pos)
{
    const std::string_view rest = line.substr(pos);
    if (rest.starts_with('"')) {
        ++pos;
        return readEscaped(line, pos, '"');
    }
    const bool isStr = rest.starts_with("str(");
    if (isStr || rest.starts_with("hex(")) {
        pos += 4;
        const std::optional<int> type = readType(line, pos);
        if (!type)
            return std::nullopt;
        return isStr ? readStrData(line, pos, *type) : readHexData(text, next, line, pos, *type);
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

// Checks the first line and reads the header up to the first key; nullopt when it is not a
// registry file, else whether the prefix is a 64-bit one.
std::optional<bool> readHeader(std::string_view text, std::size_t &next)
{
    if (nextLine(text, next) != kSignature)
        return std::nullopt;
    bool win64 = false;
    while (next < text.size()) {
        std::size_t pos = next;
        const std::string_view line = nextLine(text, pos);
        const std::size_t start = skipSpaces(line, 0);
        if (start < line.size() && line[start] == '[')
            break;
        win64 = win64 || line.substr(start) == kWin64;
        next = pos;
    }
    return win64;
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

// One pass over the keys' sections: the value as each key holds it (the later of two wins).
std::vector<std::optional<std::u16string>> findValues(std::string_view text, std::size_t next,
                                                      const std::vector<std::u16string> &keys,
                                                      const std::u16string &upperValueName)
{
    std::vector<std::optional<std::u16string>> found(keys.size());
    std::ptrdiff_t current = -1;
    while (next < text.size()) {
        const std::string_view line = nextLine(text, next);
        std::size_t pos = skipSpaces(line, 0);
        if (pos == line.size())
            continue;
        if (line[pos] == '[') {
            current = sectionIndex(line, pos, keys);
            continue;
        }
        if (current < 0)
            continue;
        const std::optional<std::u16string> name = readValueName(line, pos);
        if (!name || upperName(*name) != upperValueName)
            continue;
        if (std::optional<std::u16string> data = readData(text, next, line, pos))
            found[std::size_t(current)] = untilNul(*std::move(data));
    }
    return found;
}

} // namespace

WineRegistry WineRegistry::load(const std::string &prefixFolder)
{
    if (prefixFolder.empty())
        return {};
    const std::string path = prefixFolder + "/system.reg";
    try {
        return fromBytes(readHostFile(path, fromUtf8(path)));
    } catch (const PlatformError &) {
        return {}; // an unreadable registry holds nothing, like a missing one
    }
}

WineRegistry WineRegistry::fromBytes(std::string systemReg)
{
    WineRegistry registry;
    registry.m_text = std::move(systemReg);
    return registry;
}

std::u16string WineRegistry::localMachineValue(std::u16string_view keyPath, std::u16string_view valueName) const
{
    const std::string_view text(m_text);
    std::size_t next = 0;
    const std::optional<bool> win64 = readHeader(text, next);
    if (!win64)
        return {};
    const std::vector<std::u16string> keys = candidateKeys(keyPath, *win64);
    for (std::optional<std::u16string> &value : findValues(text, next, keys, upperName(valueName))) {
        if (value)
            return *std::move(value);
    }
    return {};
}

} // namespace platform::wine
