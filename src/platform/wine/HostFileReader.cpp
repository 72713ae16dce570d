#include "HostFileReader.h"

#include "HostFiles.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wine {

namespace {

constexpr std::size_t kChunk = 1 << 16;

// An open file, or the errno value that kept it from being opened. The open itself must not block
// on a FIFO or a terminal.
UniqueFd openNonBlocking(const std::string &hostPath, std::u16string_view name, int &error)
{
    error = askFault(FileOp::OpenText, name);
    if (error != 0)
        return {};
    UniqueFd fd(::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        error = errno;
    return fd;
}

// "4 MiB" for the limits in use, bytes for any other.
std::u16string sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMiB = 1024 * 1024;
    return bytes % kMiB == 0 && bytes > 0 ? decimal(bytes / kMiB) + u" MiB" : decimal(bytes) + u" bytes";
}

bool isMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

HostFileReader::HostFileReader(UniqueFd fd, std::u16string name, std::uint64_t limit)
    : m_fd(std::move(fd)), m_name(std::move(name)), m_limit(limit)
{
    struct stat info {};
    requireRegularFile(m_fd.get(), ErrorContext{Operation::Open, m_name}, info);
}

HostFileReader::HostFileReader(const std::string &hostPath, std::uint64_t limit)
    : HostFileReader(
          [&hostPath] {
              const std::u16string name = fromUtf8(hostPath);
              int error = 0;
              UniqueFd fd = openNonBlocking(hostPath, name, error);
              if (!fd.valid())
                  throw PlatformError::fromErrno(Operation::Open, name, error);
              return fd;
          }(),
          fromUtf8(hostPath), limit)
{
}

std::optional<HostFileReader> HostFileReader::openIfPresent(const std::string &hostPath, std::uint64_t limit)
{
    std::u16string name = fromUtf8(hostPath);
    int error = 0;
    UniqueFd fd = openNonBlocking(hostPath, name, error);
    if (!fd.valid()) {
        if (isMissing(error))
            return std::nullopt;
        throw PlatformError::fromErrno(Operation::Open, name, error);
    }
    return HostFileReader(std::move(fd), std::move(name), limit);
}

std::size_t HostFileReader::read(char *buffer, std::size_t size)
{
    if (!std::exchange(m_started, true))
        checkFault(FileOp::ReadText, Operation::Read, m_name);
    // One byte past the limit is asked for, so that a file of exactly the limit is read whole.
    const std::uint64_t left = m_limit - m_read;
    const std::size_t wanted = left < size ? std::size_t(left) + 1 : size;
    const std::size_t got = readSome(m_fd.get(), buffer, wanted, m_name);
    m_read += got;
    if (m_read > m_limit)
        throw PlatformError(Operation::Read, m_name, u"File too large: it holds more than " + sizeText(m_limit));
    return got;
}

std::optional<std::string> readHostFileIfPresent(const std::string &hostPath, std::uint64_t limit)
{
    std::optional<HostFileReader> file = HostFileReader::openIfPresent(hostPath, limit);
    if (!file)
        return std::nullopt;
    // The buffer grows with what arrives, never with the size the file claims.
    std::string bytes(kChunk, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const std::size_t got = file->read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace platform::wine
