#pragma once

#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// A file that the programs read from outside any installation (a prefix's system.reg, Steam's
// libraryfolders.vdf), read so that nothing found in its place can hold a program up or use up its
// memory: the open never blocks (a FIFO would wait for a writer), only a regular file is read
// (checked on the open handle, links followed, so /dev/zero behind a link is refused), and no more
// than `limit` bytes are read. The limit counts the bytes that arrive, never the size the file
// claims: a /proc file says 0 and holds more.
//
// Asks the fault seam (OpenText on opening, ReadText before the first read) and throws
// PlatformError("open" or "read", the host path, reason). Move-only.
class HostFileReader
{
public:
    HostFileReader(const QString &hostPath, qint64 limit);
    // nullopt when there is no such file, or a part of its path is no folder; throws for anything
    // else that keeps it from being read.
    [[nodiscard]] static std::optional<HostFileReader> openIfPresent(const QString &hostPath, qint64 limit);

    HostFileReader(HostFileReader &&) noexcept = default;
    HostFileReader &operator=(HostFileReader &&) noexcept = default;
    HostFileReader(const HostFileReader &) = delete;
    HostFileReader &operator=(const HostFileReader &) = delete;

    // Up to `size` more bytes into `buffer`; 0 at the end of the file. Throws once the file has
    // held more than the limit ("File too large"), having read at most one byte past it.
    [[nodiscard]] qsizetype read(char *buffer, qsizetype size);

    [[nodiscard]] const QString &hostPath() const noexcept { return m_hostPath; }

private:
    HostFileReader(UniqueFd fd, QString hostPath, qint64 limit);

    UniqueFd m_fd;
    QString m_hostPath;
    qint64 m_limit = 0;
    qint64 m_read = 0;
    bool m_started = false;
};

// The whole file, read that way; nullopt when there is none (as openIfPresent).
[[nodiscard]] std::optional<QByteArray> readHostFileIfPresent(const QString &hostPath, qint64 limit);

} // namespace platform
