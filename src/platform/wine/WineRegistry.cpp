#include "WineRegistry.h"

#include "PlatformError.h"
#include "TextFileReader.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr QByteArrayView kSignature = "WINE REGISTRY Version 2";
constexpr QByteArrayView kWin64 = "#arch=win64";
constexpr int kRegSz = 1;
constexpr int kRegExpandSz = 2;

// The next line of system.reg from pos, without its LF (or CR LF: a copy may have been edited).
QByteArrayView nextLine(QByteArrayView text, qsizetype &pos)
{
    const qsizetype start = pos;
    // An empty registry has no data pointer at all, and memchr must not be handed a null one.
    const void *found =
        start < text.size() ? std::memchr(text.data() + start, '\n', static_cast<size_t>(text.size() - start)) : nullptr;
    const qsizetype end = found ? static_cast<const char *>(found) - text.data() : text.size();
    pos = found ? end + 1 : end;
    QByteArrayView line = text.sliced(start, end - start);
    return line.endsWith('\r') ? line.chopped(1) : line;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

qsizetype skipSpaces(QByteArrayView line, qsizetype pos)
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
char16_t readNumber(QByteArrayView line, qsizetype &pos, int base, int maxDigits, char16_t fallback)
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
char16_t readEscape(QByteArrayView line, qsizetype &pos)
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
    return static_cast<uchar>(c); // \\ \" \[ \] and any other character stand for themselves
}

// An escaped text from pos up to the unescaped `close`, pos then just after it; nullopt when the
// line ends first. Wine writes ASCII only; other bytes are taken as a text file's would be.
std::optional<QString> readEscaped(QByteArrayView line, qsizetype &pos, char close)
{
    QString text;
    qsizetype runStart = pos;
    while (pos < line.size()) {
        const char c = line[pos];
        if (c != close && c != '\\') {
            ++pos;
            continue;
        }
        text += decodeText(line.sliced(runStart, pos - runStart));
        ++pos;
        if (c == close)
            return text;
        if (pos == line.size())
            return std::nullopt;
        text += QChar(readEscape(line, pos));
        runStart = pos;
    }
    return std::nullopt;
}

QString untilNul(QString text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

// Hex bytes "41,00,42,00" from pos; a '\' at the end of a line continues on the next one.
std::optional<QByteArray> readHexBytes(QByteArrayView text, qsizetype &next, QByteArrayView line, qsizetype pos)
{
    QByteArray bytes;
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
            if (lastLine && !text.endsWith('\n'))
                return std::nullopt;
            return bytes;
        }
        if (lastLine)
            return std::nullopt; // cut off in the middle of the value
        line = nextLine(text, next);
        pos = 0;
    }
}

QString fromUtf16Le(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto low = static_cast<uchar>(bytes[2 * i]);
        const auto high = static_cast<uchar>(bytes[2 * i + 1]);
        text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    return text;
}

bool isTextType(int type)
{
    return type == kRegSz || type == kRegExpandSz;
}

// The type number of "str(N):" or "hex(N):" with pos just after '('; pos then after the colon.
std::optional<int> readType(QByteArrayView line, qsizetype &pos)
{
    int type = 0;
    int digits = 0;
    for (int digit = 0; pos < line.size() && (digit = digitValue(line[pos], 16)) >= 0; ++pos, ++digits)
        type = std::min(type * 16 + digit, 0x10000);
    if (digits == 0 || !line.sliced(pos).startsWith("):"))
        return std::nullopt;
    pos += 2;
    return type;
}

// "str(N):" data with pos just after the type: its text when N is a text type.
std::optional<QString> readStrData(QByteArrayView line, qsizetype pos, int type)
{
    if (!line.sliced(pos).startsWith('"'))
        return std::nullopt;
    ++pos;
    std::optional<QString> value = readEscaped(line, pos, '"');
    return (value && !isTextType(type)) ? QString() : value;
}

// "hex(N):" data with pos just after the type: UTF-16LE text when N is a text type.
std::optional<QString> readHexData(QByteArrayView text, qsizetype &next, QByteArrayView line, qsizetype pos, int type)
{
    const std::optional<QByteArray> bytes = readHexBytes(text, next, line, pos);
    if (!bytes)
        return std::nullopt;
    return isTextType(type) ? fromUtf16Le(*bytes) : QString();
}

// A value's data from pos: its text, the empty text for data that is not text, nullopt when damaged.
std::optional<QString> readData(QByteArrayView text, qsizetype &next, QByteArrayView line, qsizetype pos)
{
    const QByteArrayView rest = line.sliced(pos);
    if (rest.startsWith('"')) {
        ++pos;
        return readEscaped(line, pos, '"');
    }
    const bool isStr = rest.startsWith("str(");
    if (isStr || rest.startsWith("hex(")) {
        pos += 4;
        const std::optional<int> type = readType(line, pos);
        if (!type)
            return std::nullopt;
        return isStr ? readStrData(line, pos, *type) : readHexData(text, next, line, pos, *type);
    }
    if (rest.startsWith("hex:") || rest.startsWith("dword:"))
        return QString();
    return std::nullopt;
}

// The name of a value line ("Name"= or @=), pos then at its data; nullopt for any other line.
std::optional<QString> readValueName(QByteArrayView line, qsizetype &pos)
{
    std::optional<QString> name;
    if (line[pos] == '@') {
        name = QString();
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
std::vector<QString> candidateKeys(const QString &keyPath, bool win64)
{
    const QString key = keyPath.toUpper();
    const QString software = u"SOFTWARE\\"_s;
    std::vector<QString> keys;
    if (win64 && key.startsWith(software))
        keys.push_back(software + u"WOW6432NODE\\"_s + key.sliced(software.size()));
    keys.push_back(key);
    return keys;
}

// Checks the first line and reads the header up to the first key; nullopt when it is not a
// registry file, else whether the prefix is a 64-bit one.
std::optional<bool> readHeader(QByteArrayView text, qsizetype &next)
{
    if (nextLine(text, next) != kSignature)
        return std::nullopt;
    bool win64 = false;
    while (next < text.size()) {
        qsizetype pos = next;
        const QByteArrayView line = nextLine(text, pos);
        const qsizetype start = skipSpaces(line, 0);
        if (start < line.size() && line[start] == '[')
            break;
        win64 = win64 || line.sliced(start) == kWin64;
        next = pos;
    }
    return win64;
}

// Which of the keys a section line "[escaped\\path] seconds" opens, or -1.
qsizetype sectionIndex(QByteArrayView line, qsizetype pos, const std::vector<QString> &keys)
{
    ++pos;
    const std::optional<QString> name = readEscaped(line, pos, ']');
    if (!name)
        return -1;
    const QString upper = name->toUpper();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == upper)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

// One pass over the keys' sections: the value as each key holds it (the later of two wins).
std::vector<std::optional<QString>> findValues(QByteArrayView text, qsizetype next, const std::vector<QString> &keys,
                                               const QString &upperValueName)
{
    std::vector<std::optional<QString>> found(keys.size());
    qsizetype current = -1;
    while (next < text.size()) {
        const QByteArrayView line = nextLine(text, next);
        qsizetype pos = skipSpaces(line, 0);
        if (pos == line.size())
            continue;
        if (line[pos] == '[') {
            current = sectionIndex(line, pos, keys);
            continue;
        }
        if (current < 0)
            continue;
        const std::optional<QString> name = readValueName(line, pos);
        if (!name || name->toUpper() != upperValueName)
            continue;
        if (std::optional<QString> data = readData(text, next, line, pos))
            found[static_cast<std::size_t>(current)] = untilNul(*std::move(data));
    }
    return found;
}

} // namespace

WineRegistry WineRegistry::load(const QString &prefixFolder)
{
    if (prefixFolder.isEmpty())
        return {};
    const QString path = prefixFolder + u"/system.reg"_s;
    try {
        return fromBytes(readHostFile(path, path));
    } catch (const PlatformError &) {
        return {}; // an unreadable registry holds nothing, like a missing one
    }
}

WineRegistry WineRegistry::fromBytes(QByteArray systemReg)
{
    WineRegistry registry;
    registry.m_text = std::move(systemReg);
    return registry;
}

QString WineRegistry::localMachineValue(const QString &keyPath, const QString &valueName) const
{
    const QByteArrayView text(m_text);
    qsizetype next = 0;
    const std::optional<bool> win64 = readHeader(text, next);
    if (!win64)
        return {};
    const std::vector<QString> keys = candidateKeys(keyPath, *win64);
    for (std::optional<QString> &value : findValues(text, next, keys, valueName.toUpper())) {
        if (value)
            return *std::move(value);
    }
    return {};
}

} // namespace platform
