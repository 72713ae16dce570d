#pragma once

#include "DriveMap.h"
#include "HostFolder.h"

#include "platform/ListedFile.h"
#include "platform/PlatformError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::wine {

// A Windows path taken apart: "C:\FS98\GAUGES", its drive and then each name below the drive's
// root after one backslash, with ".", ".." and empty names already applied (".." never climbs above
// the root). The text of each leading part is also the key of what a run keeps of that folder.
struct WinPath
{
    std::u16string text;
    std::vector<std::uint32_t> ends; // where each leading part ends: the drive alone, then each name

    [[nodiscard]] char16_t drive() const noexcept { return text[0]; }
    // How many names below the root.
    [[nodiscard]] std::size_t depth() const noexcept { return ends.size() - 1; }
    [[nodiscard]] std::u16string_view name(std::size_t i) const noexcept
    {
        return std::u16string_view(text).substr(ends[i] + 1, ends[i + 1] - ends[i] - 1);
    }
    // The text of the path's first `depth` names.
    [[nodiscard]] std::u16string_view key(std::size_t depth) const noexcept
    {
        return std::u16string_view(text).substr(0, ends[depth]);
    }
    void append(std::u16string_view name);
    void dropLastName();
};

// An entry found in a folder reading.
struct FoundEntry
{
    std::shared_ptr<HostFolder> folder;
    std::shared_ptr<FolderReading> reading;
    int index = -1;
    [[nodiscard]] FolderEntry &entry() const { return reading->entries()[std::size_t(index)]; }
};

// What this platform keeps of a listed file between the operations on it, beside its path.
struct ListedFileState final : ListedFile::State
{
    ListedFileState(std::u16string_view folderText, std::u16string_view name, FoundEntry entry)
        : State(folderText, name, entry.folder->identity()), found(std::move(entry))
    {
    }

    FoundEntry found;
    // The entry's inode when a search listed it (0 when a path named it): whatever the file system
    // finds under the name later must still be that entry.
    std::uint64_t listedInode = 0;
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
    [[nodiscard]] WinPath parse(std::u16string_view windowsPath, const ErrorContext &context) const;

    // The folder a path names; nullptr when a name is missing or is no folder. Throws for anything
    // else (drive not ready, ambiguous name, permission denied, ...). `storedPath`, when given,
    // receives the names as stored on disk, joined by '\'.
    [[nodiscard]] std::shared_ptr<HostFolder> findFolder(const WinPath &path, const ErrorContext &context,
                                                         std::u16string *storedPath = nullptr);
    // The entry a path with at least one name names; nullopt when missing.
    [[nodiscard]] std::optional<FoundEntry> findEntry(const WinPath &path, const ErrorContext &context);
    // As findEntry, a missing entry a failure too.
    [[nodiscard]] FoundEntry resolveEntry(const WinPath &path, const ErrorContext &context);
    // One name inside a folder; nullopt when missing.
    [[nodiscard]] std::optional<FoundEntry> findIn(const std::shared_ptr<HostFolder> &folder, std::u16string_view name,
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
        std::shared_ptr<const std::u16string> storedPath; // set when asked for, or within a run
        std::uint64_t lastUse = 0;
    };
    // The keys are paths as spelt; looked up by parts of a longer path without copying them.
    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view key) const noexcept
        {
            // Two code units at a time: the keys are long paths that differ mostly at their ends.
            std::uint64_t hash = key.size() * 0x9E3779B97F4A7C15ULL;
            std::size_t i = 0;
            for (; i + 2 <= key.size(); i += 2)
                hash = (hash ^ (std::uint64_t(key[i]) << 16 | key[i + 1])) * 0x100000001B3ULL;
            if (i < key.size())
                hash = (hash ^ key[i]) * 0x100000001B3ULL;
            return std::size_t(hash ^ (hash >> 29));
        }
    };

    // The folder of the path's first `depth` names.
    [[nodiscard]] Kept walk(const WinPath &path, std::size_t depth, const ErrorContext &context, bool wantStoredPath);
    [[nodiscard]] std::shared_ptr<HostFolder> openRoot(char16_t letter, const ErrorContext &context) const;
    void keep(std::u16string_view key, Kept kept);

    const DriveMap &m_drives; // non-owning: the file system object owns both
    std::unordered_map<std::u16string, Kept, KeyHash, std::equal_to<>> m_kept; // by path: "C:\FS98\GAUGES"
    std::u16string m_upper; // the upper-case form of the name looked for, its storage kept
    std::vector<std::weak_ptr<HostFolder>> m_opened; // every folder this run opened
    std::size_t m_pruneOpenedAt = 0;
    std::vector<std::pair<FileIdentity, FileIdentity>> m_ownChanges;
    std::uint64_t m_clock = 0;
    int m_runDepth = 0;
};

} // namespace platform::wine
