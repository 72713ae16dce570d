/*
 * Reads files through descriptors. openRegularFile opens without blocking and then checks the file
 * with requireRegularFile. readSome retries reads that a signal interrupts. FileByteSource hands
 * an open file's bytes to a TextFileReader and rewinds it with lseek.
 */
#include "HostFiles.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wine {

std::size_t readSome(int fd, char *buffer, std::size_t size, std::u16string_view windowsPath)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        // 0 is the end of the file.
        if (got >= 0)
            return std::size_t(got);
        // EINTR loops to read again.
        if (errno != EINTR)
            throw PlatformError::fromErrno(Operation::Read, windowsPath, errno);
    }
}


void requireRegularFile(int fd, const ErrorContext &context, struct stat &info)
{
    if (::fstat(fd, &info) != 0)
        context.fail(errno);
    // A folder fails as EISDIR before the general check.
    if (S_ISDIR(info.st_mode))
        context.fail(EISDIR);
    // A FIFO, socket or device is refused here.
    if (!S_ISREG(info.st_mode))
        context.fail(u"Not a regular file");
}

UniqueFd openRegularFile(int folderFd, const char *hostName, const ErrorContext &context, struct stat *info)
{
    // Non-blocking, so that a pipe or a device in place of the file cannot stall the open itself.
    UniqueFd fd(::openat(folderFd, hostName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid())
        context.fail(errno);
    struct stat opened {};
    requireRegularFile(fd.get(), context, opened);
    // The stat is of the open descriptor, so it describes what was opened, links followed.
    if (info)
        *info = opened;
    return fd;
}

// --- FileByteSource -------------------------------------------------------------------------------

FileByteSource::FileByteSource(UniqueFd file, std::u16string_view windowsPath, std::uint64_t size)
    : m_file(std::move(file)), m_windowsPath(windowsPath), m_size(size)
{
}

std::size_t FileByteSource::read(char *buffer, std::size_t size)
{
    return readSome(m_file.get(), buffer, size, m_windowsPath);
}

void FileByteSource::rewind()
{
    if (::lseek(m_file.get(), 0, SEEK_SET) < 0)
        throw PlatformError::fromErrno(Operation::Read, m_windowsPath, errno);
}

} // namespace platform::wine
