#include "HostFileReader.h"

#include "FaultSeam.h"
#include "PlatformError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr qsizetype kChunk = 1 << 16;

// An open file, or the errno value that kept it from being opened. The open itself must not block
// on a FIFO or a terminal; only a regular file is taken.
UniqueFd openRegular(const QString &hostPath, int &error)
{
    error = askFault(FileOp::OpenText, hostPath);
    if (error != 0)
        return {};
    UniqueFd fd(::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        error = errno;
        return {};
    }
    return fd;
}

void requireRegular(int fd, const QString &hostPath)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw PlatformError::fromErrno(Operation::Open, hostPath, errno);
    if (S_ISDIR(info.st_mode))
        throw PlatformError::fromErrno(Operation::Open, hostPath, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw PlatformError(Operation::Open, hostPath, u"Not a regular file"_s);
}

// "4 MiB" for the limits in use, bytes for any other.
QString sizeText(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    return bytes % kMiB == 0 ? u"%1 MiB"_s.arg(bytes / kMiB) : u"%1 bytes"_s.arg(bytes);
}

bool isMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

HostFileReader::HostFileReader(UniqueFd fd, QString hostPath, qint64 limit)
    : m_fd(std::move(fd)), m_hostPath(std::move(hostPath)), m_limit(limit)
{
    requireRegular(m_fd.get(), m_hostPath);
}

HostFileReader::HostFileReader(const QString &hostPath, qint64 limit)
    : HostFileReader(
          [&hostPath] {
              int error = 0;
              UniqueFd fd = openRegular(hostPath, error);
              if (!fd.valid())
                  throw PlatformError::fromErrno(Operation::Open, hostPath, error);
              return fd;
          }(),
          hostPath, limit)
{
}

std::optional<HostFileReader> HostFileReader::openIfPresent(const QString &hostPath, qint64 limit)
{
    int error = 0;
    UniqueFd fd = openRegular(hostPath, error);
    if (!fd.valid()) {
        if (isMissing(error))
            return std::nullopt;
        throw PlatformError::fromErrno(Operation::Open, hostPath, error);
    }
    return HostFileReader(std::move(fd), hostPath, limit);
}

qsizetype HostFileReader::read(char *buffer, qsizetype size)
{
    if (!std::exchange(m_started, true))
        checkFault(FileOp::ReadText, Operation::Read, m_hostPath);
    // One byte past the limit is asked for, so that a file of exactly the limit is read whole.
    const qsizetype wanted = qsizetype(std::min<qint64>(size, m_limit - m_read + 1));
    for (;;) {
        const ssize_t got = ::read(m_fd.get(), buffer, static_cast<size_t>(wanted));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw PlatformError::fromErrno(Operation::Read, m_hostPath, errno);
        m_read += got;
        if (m_read > m_limit)
            throw PlatformError(Operation::Read, m_hostPath,
                                u"File too large: it holds more than %1"_s.arg(sizeText(m_limit)));
        return got;
    }
}

std::optional<QByteArray> readHostFileIfPresent(const QString &hostPath, qint64 limit)
{
    std::optional<HostFileReader> file = HostFileReader::openIfPresent(hostPath, limit);
    if (!file)
        return std::nullopt;
    // The buffer grows with what arrives, never with the size the file claims.
    QByteArray bytes(kChunk, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qsizetype got = file->read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace platform
