#include "TextFileReader.h"

#include "FaultSeam.h"
#include "PlatformError.h"
#include "Utf8.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr QByteArrayView kUtf8Bom = "\xEF\xBB\xBF";
// A file up to this size is read into memory whole, once.
constexpr qsizetype kWholeFile = 1 << 20;
constexpr qsizetype kChunk = 1 << 16;

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their own code points.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Whether none of eight bytes from p on has its high bit set.
bool eightAscii(const uchar *p)
{
    quint64 word = 0;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

// How many bytes from p on are whole, valid UTF-8 sequences; `invalid` is set at the first byte
// that cannot start or continue one. A sequence cut off by `end` is left for the next call.
qsizetype validUtf8Prefix(const uchar *p, const uchar *end, bool &invalid)
{
    const uchar *const begin = p;
    while (p < end) {
        if (end - p >= 8 && eightAscii(p)) {
            p += 8;
            continue;
        }
        const qsizetype length = utf8SequenceLength(p, end);
        if (length == 0) {
            invalid = !isUtf8SequenceStart(p, end); // else cut off by `end`
            return p - begin;
        }
        p += length;
    }
    return p - begin;
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
}

// One code unit per byte; returns the end of what was written.
QChar *windows1252Into(QByteArrayView bytes, QChar *out)
{
    for (const char c : bytes) {
        const auto byte = static_cast<uchar>(c);
        *out++ = (byte >= 0x80 && byte <= 0x9F) ? QChar(kCp1252High[byte - 0x80]) : QChar(static_cast<char16_t>(byte));
    }
    return out;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    windows1252Into(bytes, text.data());
    return text;
}

ssize_t readSome(int fd, char *buffer, qsizetype size, const QString &windowsPath)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(size));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            throw PlatformError::fromErrno(Operation::Read, windowsPath, errno);
    }
}

qint64 requireRegularFile(int fd, const ErrorContext &context)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        context.fail(errno);
    if (S_ISDIR(info.st_mode))
        context.fail(EISDIR);
    if (!S_ISREG(info.st_mode))
        context.fail(u"Not a regular file"_s);
    return qint64(info.st_size);
}

qint64 fileSize(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
}

} // namespace

UniqueFd openRegularFile(int folderFd, const QByteArray &hostName, const ErrorContext &context, qint64 *size)
{
    // Non-blocking, so that a pipe or a device in place of the file cannot stall the open itself.
    UniqueFd fd(::openat(folderFd, hostName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid())
        context.fail(errno);
    const qint64 length = requireRegularFile(fd.get(), context);
    if (size)
        *size = length;
    return fd;
}

namespace {

UniqueFd openHostFile(const QString &hostPath, const QString &windowsPath)
{
    checkFault(FileOp::OpenText, Operation::Open, windowsPath);
    return openRegularFile(AT_FDCWD, QFile::encodeName(hostPath), {Operation::Open, windowsPath});
}

} // namespace

QString decodeText(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    bool invalid = false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    if (validUtf8Prefix(p, p + bytes.size(), invalid) != bytes.size() || invalid)
        return fromWindows1252(bytes);
    // One mark goes; a second one is text.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes.startsWith(kUtf8Bom) ? bytes.sliced(kUtf8Bom.size()) : bytes);
}

// --- TextFileReader --------------------------------------------------------------------------------

TextFileReader::TextFileReader(const QString &hostPath, const QString &windowsPath)
    : TextFileReader(openHostFile(hostPath, windowsPath), windowsPath)
{
}

TextFileReader::TextFileReader(UniqueFd file, QString windowsPath, qint64 size)
    : m_file(std::move(file)), m_windowsPath(std::move(windowsPath))
{
    checkFault(FileOp::ReadText, Operation::Read, m_windowsPath);
    if (size < 0)
        size = fileSize(m_file.get());
    m_buffer.resize(size <= kWholeFile ? qsizetype(size) + 1 : kChunk);
    start();
}

TextFileReader TextFileReader::fromBytes(QByteArray bytes)
{
    TextFileReader reader;
    reader.m_end = bytes.size();
    reader.m_buffer = std::move(bytes);
    reader.start();
    return reader;
}

void TextFileReader::start()
{
    m_utf8 = chooseUtf8();
    // The mark is skipped even when the rest is not UTF-8: left in, it would hide the first line's
    // first word from whoever reads it.
    if (startsWithMark())
        m_pos += kUtf8Bom.size();
    // Only the decoder's first call would drop a mark by itself; marks inside lines must stay.
    m_decoder = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
}

// One pass over the whole file, in chunks unless it fits in memory; a file too big for that is read
// again from its start afterwards.
bool TextFileReader::chooseUtf8()
{
    if (m_file.valid())
        fill(m_buffer.size());
    bool invalid = false;
    if (!m_file.valid()) {
        const qsizetype skip = startsWithMark() ? kUtf8Bom.size() : 0;
        const auto *p = reinterpret_cast<const uchar *>(m_buffer.constData()) + m_pos + skip;
        const auto *end = reinterpret_cast<const uchar *>(m_buffer.constData()) + m_end;
        return validUtf8Prefix(p, end, invalid) == end - p && !invalid;
    }
    if (::lseek(m_file.get(), 0, SEEK_SET) < 0)
        throw PlatformError::fromErrno(Operation::Read, m_windowsPath, errno);
    // A sequence cut off at the end of a chunk is carried over to the next one.
    QByteArray chunk(kChunk, Qt::Uninitialized);
    const auto *begin = reinterpret_cast<const uchar *>(chunk.constData());
    qsizetype carried = 0;
    bool first = true;
    for (;;) {
        const ssize_t got = readSome(m_file.get(), chunk.data() + carried, chunk.size() - carried, m_windowsPath);
        const auto *p = begin;
        const auto *end = begin + carried + got;
        if (std::exchange(first, false) && chunk.first(std::min<qsizetype>(carried + got, 3)) == kUtf8Bom)
            p += kUtf8Bom.size();
        const qsizetype valid = validUtf8Prefix(p, end, invalid);
        if (invalid)
            break;
        if (got == 0) {
            invalid = p + valid != end;
            break;
        }
        carried = end - (p + valid);
        std::memmove(chunk.data(), p + valid, std::size_t(carried));
    }
    if (::lseek(m_file.get(), 0, SEEK_SET) < 0)
        throw PlatformError::fromErrno(Operation::Read, m_windowsPath, errno);
    m_pos = 0;
    m_end = 0;
    m_buffer.resize(std::max(m_buffer.size(), kChunk));
    return !invalid;
}

bool TextFileReader::fill(qsizetype want)
{
    if (m_end - m_pos >= want)
        return true;
    if (!m_file.valid())
        return m_end > m_pos;
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, std::size_t(m_end - m_pos));
        m_end -= m_pos;
        m_pos = 0;
    }
    while (m_end < want && m_end < m_buffer.size()) {
        const ssize_t got = readSome(m_file.get(), m_buffer.data() + m_end, m_buffer.size() - m_end, m_windowsPath);
        if (got == 0) {
            m_file.close(); // everything is in the buffer now
            break;
        }
        m_end += got;
    }
    return m_end > m_pos;
}

bool TextFileReader::startsWithMark()
{
    fill(kUtf8Bom.size());
    return QByteArrayView(m_buffer.constData() + m_pos, m_end - m_pos).startsWith(kUtf8Bom);
}

bool TextFileReader::atEnd()
{
    return !fill(1);
}

QStringView TextFileReader::decode(QByteArrayView bytes)
{
    m_text.resize(bytes.size()); // no encoding here takes more code units than bytes
    QChar *out = m_text.data();
    // Both encodings agree on ASCII, the usual content of a panel line, and need no decoder for it.
    if (m_utf8 && !isAscii(bytes))
        out = m_decoder.appendToBuffer(out, bytes);
    else
        out = windows1252Into(bytes, out);
    return QStringView(m_text.constData(), out - m_text.constData());
}

// The end of the whole UTF-8 sequences in [from, to): a sequence cut by the buffer's end waits.
qsizetype TextFileReader::wholeSequences(qsizetype from, qsizetype to) const
{
    if (!m_utf8 || !m_file.valid())
        return to;
    qsizetype lead = to;
    while (lead > from && to - lead < 4 && (uchar(m_buffer[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == from)
        return to;
    const auto byte = uchar(m_buffer[lead - 1]);
    const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return (lead - 1) + length > to ? lead - 1 : to;
}

void TextFileReader::readLine(const std::function<bool(QStringView)> &piece)
{
    if (!fill(1))
        return;
    // A mark at the start of a line is dropped too (files joined together).
    if (m_utf8 && startsWithMark())
        m_pos += kUtf8Bom.size();
    bool wanted = true;
    for (;;) {
        if (!fill(1))
            return;
        const char *const data = m_buffer.constData();
        const char *const begin = data + m_pos;
        const char *const stop = std::find_if(begin, data + m_end, [](char c) { return c == '\r' || c == '\n'; });
        if (stop == data + m_end) {
            // No end of line in the buffer yet: hand on what is whole and read on.
            const qsizetype whole = wholeSequences(m_pos, m_end);
            if (wanted && whole > m_pos)
                wanted = piece(decode(QByteArrayView(begin, whole - m_pos)));
            m_pos = whole;
            if (!fill(m_end - m_pos + 1))
                return;
            continue;
        }
        if (wanted && stop > begin)
            piece(decode(QByteArrayView(begin, stop - begin)));
        m_pos = stop - data + 1;
        if (*stop == '\r' && fill(1) && m_buffer[m_pos] == '\n')
            ++m_pos;
        return;
    }
}

QString TextFileReader::readLine()
{
    QString line;
    readLine([&line](QStringView piece) {
        line += piece;
        return true;
    });
    return line;
}

} // namespace platform
