#pragma once

#include "UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::wine {

// A file that the programs read from outside any installation (a prefix's system.reg, Steam's
// libraryfolders.vdf), read so that nothing found in its place can hold a program up or use up its
// memory: the open never blocks (a FIFO would wait for a writer), only a regular file is read
// (checked on the open handle, links followed, so /dev/zero behind a link is refused), and no more
// than `limit` bytes are read. The limit counts the bytes that arrive, never the size the file
// claims: a /proc file says 0 and holds more.
//
// The host path is the host's bytes; failures and the fault seam name it as UTF-8 text. Asks the
// seam (OpenText on opening, ReadText before the first read) and throws PlatformError ("open" or
// "read", the host path, reason). Move-only.
class HostFileReader
{
public:
    HostFileReader(const std::string &hostPath, std::uint64_t limit);
    // nullopt when there is no such file, or a part of its path is no folder; throws for anything
    // else that keeps it from being read.
    [[nodiscard]] static std::optional<HostFileReader> openIfPresent(const std::string &hostPath, std::uint64_t limit);

    HostFileReader(HostFileReader &&) noexcept = default;
    HostFileReader &operator=(HostFileReader &&) noexcept = default;
    HostFileReader(const HostFileReader &) = delete;
    HostFileReader &operator=(const HostFileReader &) = delete;

    // Up to `size` more bytes into `buffer`; 0 at the end of the file. Throws once the file has
    // held more than the limit ("File too large"), having read at most one byte past it.
    [[nodiscard]] std::size_t read(char *buffer, std::size_t size);

    [[nodiscard]] const std::u16string &name() const noexcept { return m_name; }

private:
    HostFileReader(UniqueFd fd, std::u16string name, std::uint64_t limit);

    UniqueFd m_fd;
    std::u16string m_name; // the host path as text
    std::uint64_t m_limit = 0;
    std::uint64_t m_read = 0;
    bool m_started = false;
};

// The whole file, read that way; nullopt when there is none (as openIfPresent). The memory it takes
// grows with what arrives, never with the size the file claims.
[[nodiscard]] std::optional<std::string> readHostFileIfPresent(const std::string &hostPath, std::uint64_t limit);

} // namespace platform::wine
