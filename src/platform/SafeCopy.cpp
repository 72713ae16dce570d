#include "SafeCopy.h"

#include "FaultSeam.h"
#include "PlatformError.h"
#include "UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString &copyOperation()
{
    static const QString operation = QStringLiteral("copy");
    return operation;
}

constexpr qsizetype chunkSize = 1 << 16;

// Removes the temporary file unless the copy got through.
class TemporaryName
{
public:
    TemporaryName(int folderFd, QByteArray name) : m_folderFd(folderFd), m_name(std::move(name)) {}
    ~TemporaryName()
    {
        if (!m_name.isEmpty())
            ::unlinkat(m_folderFd, m_name.constData(), 0);
    }
    TemporaryName(const TemporaryName &) = delete;
    TemporaryName &operator=(const TemporaryName &) = delete;

    [[nodiscard]] const char *name() const { return m_name.constData(); }
    void release() { m_name.clear(); }

private:
    int m_folderFd;
    QByteArray m_name;
};

// A dot name, so a listing never shows a half-written copy.
QByteArray temporaryName(int attempt)
{
    static std::atomic<unsigned> counter{0};
    return ".dialtrim-copy-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(counter++) + '-'
        + QByteArray::number(attempt);
}

ssize_t readSome(int fd, char *buffer, qsizetype size)
{
    ssize_t got = 0;
    do {
        got = ::read(fd, buffer, size_t(size));
    } while (got < 0 && errno == EINTR);
    return got;
}

int writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size_t(size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        data += put;
        size -= put;
    }
    return 0;
}

// Gives the temporary file its final name only if that name is free: renameat2 where the file
// system knows RENAME_NOREPLACE, else link() (which never replaces) and removal of the temporary.
int claimName(int folderFd, const char *temporary, const char *final, bool &temporaryGone)
{
    temporaryGone = false;
    if (::renameat2(folderFd, temporary, folderFd, final, RENAME_NOREPLACE) == 0) {
        temporaryGone = true;
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::linkat(folderFd, temporary, folderFd, final, 0) != 0)
        return errno;
    ::unlinkat(folderFd, temporary, 0);
    temporaryGone = true;
    return 0;
}

} // namespace

SafeCopy::SafeCopy(End source, QByteArray destinationFolder, QByteArray destinationName,
                   QString destinationWindowsPath)
    : m_source(std::move(source)), m_folder(std::move(destinationFolder)), m_name(std::move(destinationName)),
      m_destination(std::move(destinationWindowsPath))
{
}

void SafeCopy::failSource(int error) const
{
    throw PlatformError::fromErrno(copyOperation(), m_source.windowsPath, error);
}

void SafeCopy::failDestination(int error) const
{
    throw PlatformError::fromErrno(copyOperation(), m_destination, error);
}

void SafeCopy::run() const
{
    const UniqueFd source(::open(m_source.hostPath.constData(), O_RDONLY | O_CLOEXEC));
    if (!source.valid())
        failSource(errno);
    struct stat sourceStat {};
    if (::fstat(source.get(), &sourceStat) != 0)
        failSource(errno);
    if (!S_ISREG(sourceStat.st_mode))
        failSource(S_ISDIR(sourceStat.st_mode) ? EISDIR : EINVAL);

    UniqueFd folder(::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        failDestination(errno);

    UniqueFd target;
    QByteArray name;
    for (int attempt = 0; !target.valid() && attempt < 100; ++attempt) {
        name = temporaryName(attempt);
        target = UniqueFd(::openat(folder.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!target.valid() && errno != EEXIST)
            failDestination(errno);
    }
    if (!target.valid())
        failDestination(EEXIST);
    TemporaryName temporary(folder.get(), name);

    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (;;) {
        checkFault(FileOp::CopyRead, copyOperation(), m_source.windowsPath);
        const ssize_t got = readSome(source.get(), buffer.data(), buffer.size());
        if (got < 0)
            failSource(errno);
        if (got == 0)
            break;
        checkFault(FileOp::CopyWrite, copyOperation(), m_destination);
        if (const int error = writeAll(target.get(), buffer.constData(), got))
            failDestination(error);
    }

    // Windows keeps the last write time and the read-only state with a copy.
    const timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
    ::futimens(target.get(), times);
    ::fchmod(target.get(), sourceStat.st_mode & 0777);

    checkFault(FileOp::CopyWrite, copyOperation(), m_destination);
    if (::fsync(target.get()) != 0 || target.close() != 0)
        failDestination(errno);

    bool temporaryGone = false;
    if (const int error = claimName(folder.get(), temporary.name(), m_name.constData(), temporaryGone))
        failDestination(error);
    if (temporaryGone)
        temporary.release();
    // The new name must reach the disk too before the copy counts as made.
    if (::fsync(folder.get()) != 0 && errno != EINVAL)
        failDestination(errno);
}

} // namespace platform
