#include "TextFileReader.h"

#include "FaultSeam.h"
#include "PlatformError.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr QByteArrayView kUtf8Bom = "\xEF\xBB\xBF";

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their own code points.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of the well-formed UTF-8 sequence at p, or 0: no overlong forms, no surrogates, nothing
// above U+10FFFF, so that only text that really is UTF-8 is taken for it.
qsizetype utf8SequenceLength(const uchar *p, const uchar *end)
{
    const uchar lead = *p;
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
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
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Whether none of eight bytes from p on has its high bit set.
bool eightAscii(const uchar *p)
{
    quint64 word = 0;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

bool isValidUtf8(QByteArrayView bytes)
{
    auto p = reinterpret_cast<const uchar *>(bytes.data());
    const auto end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8 && eightAscii(p)) {
            p += 8;
            continue;
        }
        const qsizetype length = utf8SequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<uchar>(c);
        *out++ = (byte >= 0x80 && byte <= 0x9F) ? QChar(kCp1252High[byte - 0x80]) : QChar(static_cast<char16_t>(byte));
    }
    return text;
}

// A mark at the start of a line is dropped too (files joined together): left in, it would hide
// the line's first word from whoever reads it.
bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
}

QString decodeAs(bool utf8, QByteArrayView bytes)
{
    // Both encodings agree on ASCII, the usual content of a panel line, and need no decoder for it.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (!utf8)
        return fromWindows1252(bytes);
    // QString::fromUtf8 would drop a second mark of its own accord: one mark is all that goes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes.startsWith(kUtf8Bom) ? bytes.sliced(kUtf8Bom.size()) : bytes);
}

// Closes the descriptor whatever happens; don't retry close on EINTR.
class FdCloser
{
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser() { ::close(m_fd); }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int m_fd;
};

int openForReading(const QString &hostPath, const QString &windowsPath)
{
    const QByteArray name = QFile::encodeName(hostPath);
    // Non-blocking, so that a pipe in place of the file cannot stall the open itself.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw PlatformError::fromErrno(QStringLiteral("open"), windowsPath, errno);
    return fd;
}

void requireRegularFile(int fd, const QString &windowsPath)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw PlatformError::fromErrno(QStringLiteral("open"), windowsPath, errno);
    if (S_ISDIR(info.st_mode))
        throw PlatformError::fromErrno(QStringLiteral("open"), windowsPath, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw PlatformError(QStringLiteral("open"), windowsPath, QStringLiteral("Not a regular file"));
}

QByteArray readAll(int fd, const QString &windowsPath)
{
    struct stat info {};
    const qsizetype expected = ::fstat(fd, &info) == 0 ? static_cast<qsizetype>(info.st_size) : 0;
    QByteArray bytes(std::max<qsizetype>(expected, 0) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + std::max<qsizetype>(bytes.size() / 2, 65536));
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformError::fromErrno(QStringLiteral("read"), windowsPath, errno);
        }
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace

QByteArray readHostFile(const QString &hostPath, const QString &windowsPath)
{
    checkFault(FileOp::OpenText, QStringLiteral("open"), windowsPath);
    const int fd = openForReading(hostPath, windowsPath);
    const FdCloser closer(fd);
    requireRegularFile(fd, windowsPath);
    checkFault(FileOp::ReadText, QStringLiteral("read"), windowsPath);
    return readAll(fd, windowsPath);
}

QString decodeText(QByteArrayView bytes)
{
    return decodeAs(isValidUtf8(bytes), bytes);
}

TextFileReader::TextFileReader(const QString &hostPath, const QString &windowsPath)
    : m_bytes(readHostFile(hostPath, windowsPath))
{
    decideEncoding();
}

TextFileReader TextFileReader::fromBytes(QByteArray bytes)
{
    TextFileReader reader;
    reader.m_bytes = std::move(bytes);
    reader.decideEncoding();
    return reader;
}

void TextFileReader::decideEncoding()
{
    // The mark is skipped even when the rest is not UTF-8, for the same reason as in decodeAs.
    if (m_bytes.startsWith(kUtf8Bom))
        m_pos = kUtf8Bom.size();
    m_utf8 = isValidUtf8(QByteArrayView(m_bytes).sliced(m_pos));
}

bool TextFileReader::atEnd() const noexcept
{
    return m_pos >= m_bytes.size();
}

QString TextFileReader::readLine()
{
    if (atEnd())
        return {};
    const char *const data = m_bytes.constData();
    const char *const end = data + m_bytes.size();
    const char *const begin = data + m_pos;
    // One scan for either terminator keeps a file of many lines linear.
    const char *const stop = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    const char *next = stop;
    if (next != end)
        next += (*next == '\r' && next + 1 != end && next[1] == '\n') ? 2 : 1;
    m_pos = next - data;
    return decodeAs(m_utf8, QByteArrayView(begin, stop - begin));
}

} // namespace platform
