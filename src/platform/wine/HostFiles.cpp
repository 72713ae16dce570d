#include "HostFiles.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wine {

namespace {

constexpr std::size_t kChunk = 1 << 16;

// The number of bytes read, retrying when a signal interrupts; throws a read failure.
std::size_t readSome(int fd, char *buffer, std::size_t size, std::u16string_view windowsPath)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return std::size_t(got);
        if (errno != EINTR)
            throw PlatformError::fromErrno(Operation::Read, windowsPath, errno);
    }
}

std::int64_t requireRegularFile(int fd, const ErrorContext &context)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        context.fail(errno);
    if (S_ISDIR(info.st_mode))
        context.fail(EISDIR);
    if (!S_ISREG(info.st_mode))
        context.fail(u"Not a regular file");
    return std::int64_t(info.st_size);
}

} // namespace

UniqueFd openRegularFile(int folderFd, const char *hostName, const ErrorContext &context, std::int64_t *size)
{
    // Non-blocking, so that a pipe or a device in place of the file cannot stall the open itself.
    UniqueFd fd(::openat(folderFd, hostName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid())
        context.fail(errno);
    const std::int64_t length = requireRegularFile(fd.get(), context);
    if (size)
        *size = length;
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

// --- whole files ----------------------------------------------------------------------------------

std::string readHostFile(const std::string &hostPath, std::u16string_view windowsPath)
{
    const ErrorContext context{Operation::Open, windowsPath};
    checkFault(FileOp::OpenText, context);
    std::int64_t size = 0;
    const UniqueFd fd = openRegularFile(AT_FDCWD, hostPath.c_str(), context, &size);
    checkFault(FileOp::ReadText, Operation::Read, windowsPath);
    std::string bytes(std::size_t(std::max<std::int64_t>(size, 0)) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + std::max(bytes.size() / 2, kChunk));
        const std::size_t got = readSome(fd.get(), bytes.data() + filled, bytes.size() - filled, windowsPath);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace platform::wine
