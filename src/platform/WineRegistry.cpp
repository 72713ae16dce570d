#include "WineRegistry.h"

#include "HostFileReader.h"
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

constexpr qsizetype kChunk = 1 << 16;

// One line of system.reg, without its LF (or CR LF: a copy may have been edited).
struct Line
{
    QByteArrayView text;
    bool cut = false;  // longer than kMaxLineBytes: only its start is here
    bool ended = true; // by an LF; the last line of a file may lack it
};

// The lines of system.reg, from bytes in memory or streamed from the file with bounded memory.
// A line given stays valid until the next call.
class RegLines
{
public:
    explicit RegLines(QByteArray bytes) : m_buffer(std::move(bytes)), m_end(m_buffer.size()) {}
    // Non-owning: the file outlives the lines.
    explicit RegLines(HostFileReader &file) : m_file(&file) {}

    std::optional<Line> next()
    {
        if (!fill())
            return std::nullopt;
        qsizetype searched = 0; // bytes of this line known to hold no LF
        for (;;) {
            const char *const data = m_buffer.constData();
            const void *lf = std::memchr(data + m_pos + searched, '\n', std::size_t(m_end - m_pos - searched));
            if (lf) {
                const qsizetype end = static_cast<const char *>(lf) - data;
                const Line line = lineOf(QByteArrayView(data + m_pos, end - m_pos), true);
                m_pos = end + 1;
                return line;
            }
            searched = m_end - m_pos;
            // One byte more than a line may keep: a CR before the LF is not part of it.
            if (searched > WineRegistry::kMaxLineBytes + 1)
                return longLine();
            if (!readMore()) {
                const Line line = lineOf(QByteArrayView(m_buffer.constData() + m_pos, m_end - m_pos), false);
                m_pos = m_end;
                return line;
            }
        }
    }

private:
    static Line lineOf(QByteArrayView text, bool ended)
    {
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.size() > WineRegistry::kMaxLineBytes)
            return {text.first(WineRegistry::kMaxLineBytes), true, ended};
        return {text, false, ended};
    }

    // At least one unread byte, unless the file has ended.
    bool fill() { return m_pos < m_end || readMore(); }

    // Keeps the unread bytes and adds what the file gives next; false at its end.
    bool readMore()
    {
        if (!m_file)
            return false;
        const qsizetype unread = m_end - m_pos;
        if (m_pos > 0)
            std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, std::size_t(unread));
        m_pos = 0;
        m_end = unread;
        if (m_buffer.size() - m_end < kChunk)
            m_buffer.resize(std::max(m_buffer.size() * 2, m_end + kChunk));
        const qsizetype got = m_file->read(m_buffer.data() + m_end, m_buffer.size() - m_end);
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
        m_long = QByteArray(m_buffer.constData() + m_pos, WineRegistry::kMaxLineBytes);
        m_pos = m_end;
        for (;;) {
            if (!fill())
                return {m_long, true, false};
            const char *const data = m_buffer.constData();
            if (const void *lf = std::memchr(data + m_pos, '\n', std::size_t(m_end - m_pos))) {
                m_pos = static_cast<const char *>(lf) - data + 1;
                return {m_long, true, true};
            }
            m_pos = m_end;
        }
    }

    HostFileReader *m_file = nullptr;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    QByteArray m_long;
};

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
std::optional<QByteArray> readHexBytes(RegLines &lines, Line line, qsizetype pos)
{
    QByteArray bytes;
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
std::optional<QString> readHexData(RegLines &lines, const Line &line, qsizetype pos, int type)
{
    const std::optional<QByteArray> bytes = readHexBytes(lines, line, pos);
    if (!bytes)
        return std::nullopt;
    return isTextType(type) ? fromUtf16Le(*bytes) : QString();
}

// A value's data from pos: its text, the empty text for data that is not text, nullopt when damaged.
std::optional<QString> readData(RegLines &lines, const Line &line, qsizetype pos)
{
    const QByteArrayView rest = line.text.sliced(pos);
    if (rest.startsWith('"')) {
        ++pos;
        return readEscaped(line.text, pos, '"');
    }
    const bool isStr = rest.startsWith("str(");
    if (isStr || rest.startsWith("hex(")) {
        pos += 4;
        const std::optional<int> type = readType(line.text, pos);
        if (!type)
            return std::nullopt;
        return isStr ? readStrData(line.text, pos, *type) : readHexData(lines, line, pos, *type);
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

// One pass over the file: the header up to the first key ("#arch=win64" there makes the prefix a
// 64-bit one), then the sections of the keys looked for; the value as each key holds it (the
// later of two wins). nullopt for each when the file is no registry.
std::vector<std::optional<QString>> findValues(RegLines &lines, const QString &keyPath, const QString &upperValueName)
{
    const std::optional<Line> first = lines.next();
    if (!first || first->text != kSignature)
        return {};
    bool win64 = false;
    std::vector<QString> keys; // known once the header ends
    std::vector<std::optional<QString>> found;
    qsizetype current = -1;
    while (const std::optional<Line> line = lines.next()) {
        qsizetype pos = skipSpaces(line->text, 0);
        const bool opensKey = pos < line->text.size() && line->text[pos] == '[';
        if (keys.empty()) {
            if (!opensKey) {
                win64 = win64 || line->text.sliced(pos) == kWin64;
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
        const std::optional<QString> name = readValueName(line->text, pos);
        if (!name || name->toUpper() != upperValueName)
            continue;
        if (std::optional<QString> data = readData(lines, *line, pos))
            found[static_cast<std::size_t>(current)] = untilNul(*std::move(data));
    }
    return found;
}

QString firstFound(std::vector<std::optional<QString>> found)
{
    for (std::optional<QString> &value : found) {
        if (value)
            return *std::move(value);
    }
    return {};
}

} // namespace

WineRegistry WineRegistry::load(const QString &prefixFolder)
{
    WineRegistry registry;
    if (!prefixFolder.isEmpty())
        registry.m_hostPath = prefixFolder + u"/system.reg"_s;
    return registry;
}

WineRegistry WineRegistry::fromBytes(QByteArray systemReg)
{
    WineRegistry registry;
    registry.m_text = std::move(systemReg);
    return registry;
}

QString WineRegistry::localMachineValue(const QString &keyPath, const QString &valueName) const
{
    try {
        return checkedLocalMachineValue(keyPath, valueName);
    } catch (const PlatformError &) {
        return {}; // an unreadable registry holds nothing, like a missing one
    }
}

QString WineRegistry::checkedLocalMachineValue(const QString &keyPath, const QString &valueName) const
{
    const QString upperValueName = valueName.toUpper();
    if (m_hostPath.isEmpty()) {
        RegLines lines(m_text);
        return firstFound(findValues(lines, keyPath, upperValueName));
    }
    std::optional<HostFileReader> file = HostFileReader::openIfPresent(m_hostPath, kMaxFileBytes);
    if (!file)
        return {};
    RegLines lines(*file);
    return firstFound(findValues(lines, keyPath, upperValueName));
}

} // namespace platform
