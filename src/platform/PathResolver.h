#pragma once

#include "DriveMap.h"
#include "HostFolder.h"
#include "ListedFile.h"
#include "PlatformError.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// A Windows path taken apart: its drive and its names below the drive's root, with ".", ".." and
// empty names already applied (".." never climbs above the root).
struct WinPath
{
    QChar drive;
    QStringList names;
};

// An entry found in a folder reading.
struct FoundEntry
{
    std::shared_ptr<HostFolder> folder;
    std::shared_ptr<FolderReading> reading;
    int index = -1;
    [[nodiscard]] FolderEntry &entry() const { return reading->entries()[std::size_t(index)]; }
};

// What the platform keeps of a listed file between the operations on it.
struct ListedFileState
{
    FoundEntry found;
    QString windowsPath;
    // The entry as measured or copied: a delete goes ahead only while the entry is still this.
    std::optional<FileIdentity> entryIdentity;
    // What the entry leads to (the target of a link), as measured: a copy reads only this file.
    std::optional<FileIdentity> contentIdentity;
    bool copied = false;
};

// Windows paths to host folders and entries, name by name: the exact name first, else the only
// name that matches in upper case; two or more and no exact one fail ("Ambiguous name"), never a
// guess. A name that Wine cannot reach is missing. Within a run the folders found stay open with
// their readings (see HostFolder), so a run reads each folder once; outside a run every operation
// starts afresh.
class PathResolver
{
public:
    explicit PathResolver(const DriveMap &drives) : m_drives(drives) {}

    // Splits "C:\A\..\B" into drive and names; "C:name" and "C:" start at the drive's current folder,
    // a path without drive at the current drive. Throws for an unknown drive or a UNC path.
    [[nodiscard]] WinPath parse(const QString &windowsPath, const ErrorContext &context) const;

    // The folder a path names; nullptr when a name is missing or is no folder. Throws for anything
    // else (drive not ready, ambiguous name, permission denied, ...). `storedNames`, when given,
    // receives the names as stored on disk.
    [[nodiscard]] std::shared_ptr<HostFolder> findFolder(const WinPath &path, const ErrorContext &context,
                                                         QStringList *storedNames = nullptr);
    // The entry a path with at least one name names; nullopt when missing.
    [[nodiscard]] std::optional<FoundEntry> findEntry(const WinPath &path, const ErrorContext &context);
    // As findEntry, a missing entry a failure too.
    [[nodiscard]] FoundEntry resolveEntry(const WinPath &path, const ErrorContext &context);
    // One name inside a folder; nullopt when missing.
    [[nodiscard]] std::optional<FoundEntry> findIn(const std::shared_ptr<HostFolder> &folder, const QString &name,
                                                   const ErrorContext &context);

    // Runs nest; the folders found stay open until the outermost run ends. Then every folder the run
    // opened is closed, also one that a listed file still holds: nothing of a run blocks an unmount.
    void beginRun() noexcept { ++m_runDepth; }
    void endRun();
    [[nodiscard]] bool inRun() const noexcept { return m_runDepth > 0; }
    // Called when a public operation ends: outside a run nothing is kept.
    void endOperation();

    // This program's own change to a file (a name removed while it has others, attributes set): what
    // the file was just before and just after. Kept to the end of the outermost run.
    void recordOwnChange(const FileIdentity &before, const FileIdentity &after);
    // Whether a file checked as `checked` is `now`, or became it through this program's own changes
    // alone: exactly those are no change.
    [[nodiscard]] bool isUnchanged(const FileIdentity &checked, const FileIdentity &now) const;

private:
    struct Kept
    {
        std::shared_ptr<HostFolder> folder;
        QStringList storedNames;
        quint64 lastUse = 0;
    };

    [[nodiscard]] Kept walk(const WinPath &path, const ErrorContext &context);
    [[nodiscard]] std::shared_ptr<HostFolder> openRoot(QChar letter, const ErrorContext &context) const;
    void keep(const QString &key, Kept kept);

    const DriveMap &m_drives; // non-owning: the file system object owns both
    QHash<QString, Kept> m_kept; // by the path as spelt: "C:\FS98\GAUGES"
    std::vector<std::weak_ptr<HostFolder>> m_opened; // every folder this run opened
    std::size_t m_pruneOpenedAt = 0;
    std::vector<std::pair<FileIdentity, FileIdentity>> m_ownChanges;
    quint64 m_clock = 0;
    int m_runDepth = 0;
};

} // namespace platform
