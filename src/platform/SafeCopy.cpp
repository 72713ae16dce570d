#include "SafeCopy.h"

#include "FaultSeam.h"
#include "TemporaryFile.h"
#include "UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr qsizetype chunkSize = 1 << 16;

// A dot name, so a listing never shows a half-written copy.
QByteArray temporaryName(int attempt)
{
    static std::atomic<unsigned> counter{0};
    return ".dialtrim-copy-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(counter++) + '-'
        + QByteArray::number(attempt);
}

bool lacksUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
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

// Gives an unnamed file its name; linkat never replaces an existing one. Through /proc for any user,
// else with AT_EMPTY_PATH, which needs the capability to search any folder.
int nameUnnamed(int target, int folderFd, const char *name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(target);
    if (::linkat(AT_FDCWD, self.constData(), folderFd, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    return ::linkat(target, "", folderFd, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Gives the temporary file its final name only if that name is free: renameat2 where the file
// system knows RENAME_NOREPLACE, else link() (which never replaces) and removal of the temporary.
int nameTemporary(int folderFd, const char *temporary, const char *final, bool &temporaryGone)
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

SafeCopy::SafeCopy(int sourceFd, const FileIdentity &sourceIdentity, ErrorContext source, const HostFolder &folder,
                   QByteArray name, ErrorContext destination)
    : m_sourceFd(sourceFd), m_sourceIdentity(sourceIdentity), m_source(std::move(source)), m_folder(folder),
      m_name(std::move(name)), m_destination(std::move(destination))
{
}

void SafeCopy::copyBytes(int target) const
{
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (;;) {
        checkFault(FileOp::CopyRead, m_source);
        const ssize_t got = readSome(m_sourceFd, buffer.data(), buffer.size());
        if (got < 0)
            failSource(errno);
        if (got == 0)
            break;
        checkFault(FileOp::CopyWrite, m_destination);
        if (const int error = writeAll(target, buffer.constData(), got))
            failDestination(error);
    }
    // A file written to while it was read may be torn: such a copy must not count.
    struct stat after {};
    if (::fstat(m_sourceFd, &after) != 0)
        failSource(errno);
    if (FileIdentity::of(after) != m_sourceIdentity)
        m_source.fail(u"The file changed while it was copied"_s);

    // Windows keeps the last write time and the read-only state with a copy.
    const timespec times[2] = {{0, UTIME_OMIT}, after.st_mtim};
    ::futimens(target, times);
    ::fchmod(target, after.st_mode & 0777);

    checkFault(FileOp::CopyWrite, m_destination);
    if (::fsync(target) != 0)
        failDestination(errno);
}

void SafeCopy::run() const
{
    const int folderFd = m_folder.fd();
    int unnamedError = askFault(FileOp::CopyUnnamed, m_destination.windowsPath);
    UniqueFd target;
    if (unnamedError == 0) {
        target = UniqueFd(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (!target.valid())
            unnamedError = errno;
    }
    if (target.valid()) {
        copyBytes(target.get());
        if (const int error = nameUnnamed(target.get(), folderFd, m_name.constData()))
            failDestination(error);
    } else {
        if (!lacksUnnamedFiles(unnamedError))
            failDestination(unnamedError);
        copyThroughTemporaryName(folderFd);
    }
    if (target.valid() && target.close() != 0)
        failDestination(errno);
    // The new name must reach the disk too before the copy counts as made.
    if (::fsync(folderFd) != 0 && errno != EINVAL)
        failDestination(errno);
}

void SafeCopy::copyThroughTemporaryName(int folderFd) const
{
    TemporaryFile temporary(folderFd, temporaryName);
    if (!temporary.fd().valid())
        failDestination(temporary.error());
    copyBytes(temporary.fd().get());
    if (temporary.fd().close() != 0)
        failDestination(errno);
    bool temporaryGone = false;
    if (const int error = nameTemporary(folderFd, temporary.name(), m_name.constData(), temporaryGone))
        failDestination(error);
    if (temporaryGone)
        temporary.release();
}

} // namespace platform
