#pragma once

#include "DriveMap.h"
#include "FolderNameCache.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// A Windows path taken apart: its drive and its names below the drive's root, with ".", ".." and
// empty names already applied (".." never climbs above the root).
struct WinPath
{
    QChar drive;
    QStringList names;
};

// A path found on the host.
struct ResolvedPath
{
    const Drive *drive = nullptr;
    QByteArray hostPath;  // encoded for the system calls
    QStringList names;    // below the drive's root, as stored on disk
    [[nodiscard]] bool atRoot() const noexcept { return names.isEmpty(); }
    [[nodiscard]] QString windowsPath() const; // "C:\FS98\GAUGES", a root "C:\"
    [[nodiscard]] QString lastName() const { return names.isEmpty() ? QString() : names.last(); }
};

// Windows paths to host paths, name by name: the exact name first (one lstat), else the only name
// that matches without regard to case (one reading of the folder, or a kept reading that is still
// current when a cache is given). Failures are PlatformErrors that carry the caller's operation and
// Windows path.
class PathResolver
{
public:
    explicit PathResolver(const DriveMap &drives, FolderNameCache *cache = nullptr) : m_drives(drives), m_cache(cache)
    {
    }

    // Splits "C:\A\..\B" into drive and names; "C:name" and "C:" start at the drive's current folder,
    // a path without drive at the current drive. Throws for an unknown drive or an invalid name.
    [[nodiscard]] WinPath parse(const QString &windowsPath, const QString &operation) const;

    // nullopt when a name is missing or a folder on the way is no folder; throws for anything else
    // (drive not ready, ambiguous name, permission denied, ...).
    [[nodiscard]] std::optional<ResolvedPath> find(const WinPath &path, const QString &operation,
                                                   const QString &windowsPath) const;
    // As find, with a missing name a failure too.
    [[nodiscard]] ResolvedPath resolve(const WinPath &path, const QString &operation,
                                       const QString &windowsPath) const;

    // One name inside a found folder, as stored; nullopt when missing.
    [[nodiscard]] std::optional<QString> findName(const ResolvedPath &folder, const QString &name,
                                                  const QString &operation, const QString &windowsPath) const;

    // `folder` extended by a stored name.
    [[nodiscard]] static ResolvedPath child(const ResolvedPath &folder, const QString &storedName);
    // A host folder joined with an entry's host name.
    [[nodiscard]] static QByteArray hostChild(const QByteArray &hostFolder, const QByteArray &hostName);

private:
    [[nodiscard]] ResolvedPath root(QChar letter, const QString &operation, const QString &windowsPath) const;
    // Answers for a path spelt as stored at least up to its folder without a walk, and says whether
    // it answered.
    [[nodiscard]] bool findSpeltAsStored(const ResolvedPath &root, const WinPath &path, const QString &operation,
                                         const QString &windowsPath, std::optional<ResolvedPath> &answer) const;
    // What findName does once lstat of the exact name has failed with `error`.
    [[nodiscard]] std::optional<QString> findAfterExactMiss(const ResolvedPath &folder, const QString &name, int error,
                                                            const QString &operation, const QString &windowsPath) const;
    [[nodiscard]] std::optional<QString> findByCase(const ResolvedPath &folder, const QString &name,
                                                    const QString &operation, const QString &windowsPath) const;

    const DriveMap &m_drives;         // non-owning: the file system object owns both
    FolderNameCache *m_cache = nullptr; // non-owning, may be null
};

} // namespace platform
