#pragma once

#include "UniqueFd.h"

#include "platform/FolderIdentity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace platform::wine {

// What stat() says of a file that tells it apart from any other file or any later state of it: the
// same device and inode, unchanged in size and in its modification and change times.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    [[nodiscard]] bool operator==(const FileIdentity &) const = default;
    [[nodiscard]] static FileIdentity of(const struct stat &st) noexcept;
};

enum class EntryKind : std::uint8_t {
    Unknown,      // not examined yet
    File,
    Folder,
    DanglingLink, // a link whose target is missing or cannot be reached
    Special,      // a pipe, socket or device: never listed, never touched
    Gone,         // vanished since the reading
};

// One entry of a folder reading, with what this run learnt of it when it was first asked. Its names
// lie in the reading's storage and stay valid as long as the reading lives.
struct FolderEntry
{
    std::string_view hostName; // the host's bytes, followed by a NUL: hostName.data() is a C string
    std::u16string_view name;  // as listed
    std::u16string_view upper; // upperName(name)
    std::uint64_t inode = 0;   // the entry's own, as the reading saw it; 0 for an entry this program made
    unsigned char direntType = DT_UNKNOWN;
    bool removed = false; // deleted by this program since the reading

    // A file the reading saw as such, not reached through a link: its stat is its entry's.
    [[nodiscard]] bool isPlainFile() const noexcept { return direntType == DT_REG && !isLink; }

    EntryKind kind = EntryKind::Unknown;
    bool isLink = false;
    // hidden and system as user.DOSATTRIB stores them; -1 not read yet, -2 none stored
    std::int8_t storedBits = -1;
    // Read-only lifted for this name alone: a file with other names keeps its mode (see setAttributes).
    bool readOnlyLifted = false;
};

// Storage for the names of one reading, handed out from blocks that never move, so that the views
// of the entries stay valid while entries are added. A block is as large as one batch of names needs.
class NameStorage
{
public:
    // Room for `units` more code units in the block in use, else a new block of that size.
    void reserve(std::size_t units);
    // `units` code units (reserved before, or in a block of their own).
    [[nodiscard]] char16_t *take(std::size_t units);
    // Room for `bytes` bytes, in code units.
    [[nodiscard]] static std::size_t unitsForBytes(std::size_t bytes) noexcept { return (bytes + 1) / 2; }

private:
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t *m_next = nullptr;
    std::size_t m_left = 0;
};

// One reading of a folder's entries. Indices into entries() stay valid for the reading's life:
// entries this program deletes are marked removed, entries it creates are appended. The names of
// all entries lie in shared storage, built in one pass as the folder is read.
class FolderReading
{
public:
    [[nodiscard]] std::vector<FolderEntry> &entries() noexcept { return m_entries; }
    [[nodiscard]] const std::vector<FolderEntry> &entries() const noexcept { return m_entries; }

    // Makes room for the names of entries whose host names take `hostBytes` bytes together, `count`
    // of them, so that a batch of entries shares one block of storage.
    void reserveNames(std::size_t count, std::size_t hostBytes);
    // Adds the entry of a host name, named as Wine lists it; returns it.
    FolderEntry &add(std::string_view hostName, unsigned char direntType, std::uint64_t inode);
    // The entries in Wine's listing order: by upper-case form code unit by code unit, ties by the
    // exact names. Sorted when first asked for, and kept in order from then on.
    [[nodiscard]] const std::vector<int> &order() const;
    // The entries whose upper-case form is `upper`, in listing order, removed ones included: callers
    // pass over those.
    [[nodiscard]] std::span<const int> withUpper(std::u16string_view upper) const;
    // Whether an entry (not removed) has the upper-case form `upper`.
    [[nodiscard]] bool hasUpper(std::u16string_view upper) const;
    // The entry (not removed) of that host name, or -1.
    [[nodiscard]] int withHostName(std::string_view hostName, std::u16string_view upper) const;

private:
    [[nodiscard]] bool indexLess(int a, int b) const;

    std::vector<FolderEntry> m_entries;
    NameStorage m_names;
    mutable std::vector<int> m_order; // also what a name is looked up in
    mutable bool m_ordered = false;
};

// A host folder held open for a run: lookups and changes go through its descriptor, so a folder
// renamed or replaced meanwhile is not silently swapped for another. Its entries are read once and
// kept; a lookup that finds a name trusts the kept reading (the operation on the entry then fails
// if it is gone), one that misses re-reads it when the folder's change time has moved.
class HostFolder
{
public:
    // nullptr with `error` set when the folder cannot be opened (ENOENT, ENOTDIR, EACCES, ...).
    [[nodiscard]] static std::shared_ptr<HostFolder> openHost(const std::string &hostPath, int &error);
    [[nodiscard]] static std::shared_ptr<HostFolder> openChild(const HostFolder &parent, std::string_view hostName,
                                                               int &error);

    HostFolder(const HostFolder &) = delete;
    HostFolder &operator=(const HostFolder &) = delete;

    [[nodiscard]] int fd() const noexcept { return m_fd.get(); }
    // Closes the descriptor and drops the reading, once the run that opened the folder ends; a
    // listed file that still holds the folder keeps its name but reaches nothing through it.
    void release() noexcept;
    [[nodiscard]] bool released() const noexcept { return !m_fd.valid(); }
    [[nodiscard]] const std::string &hostPath() const noexcept { return m_hostPath; }
    [[nodiscard]] std::string childHostPath(std::string_view hostName) const;
    [[nodiscard]] FolderIdentity identity() const noexcept { return m_identity; }

    // The kept reading, read now if there is none; nullptr with `error` when it cannot be read.
    [[nodiscard]] std::shared_ptr<FolderReading> kept(int &error);
    // The reading as the folder is now: the kept one unless the folder changed since it was read.
    // `fresh` says whether it was read just now.
    [[nodiscard]] std::shared_ptr<FolderReading> current(int &error, bool *fresh = nullptr);

    // This program's own changes, so that they do not count as changes by others: call
    // beforeChange() first, then one of the others once the change is made.
    void beforeChange();
    void afterAdding(std::string_view hostName, EntryKind kind);
    void afterRemoving(std::string_view hostName);

    // What an entry is; the first call may stat it (links and file systems without d_type).
    EntryKind kindOf(FolderEntry &entry) const;
    // Hidden and system as stored in user.DOSATTRIB, or nullopt when nothing is stored. When they
    // cannot be read, nullopt with `error` set (never taken for "nothing stored").
    [[nodiscard]] std::optional<int> storedBitsOf(FolderEntry &entry, int &error) const;
    // Whether a listing with the attribute filter (Attr bits) shows the entry: files, and folders
    // with Attr::Directory; hidden and system ones only with their bits; dangling links and what is
    // neither file nor folder never. False with `error` set when the bits it needs cannot be read.
    [[nodiscard]] bool listsEntry(FolderEntry &entry, int attributeFilter, int &error) const;

private:
    struct Stamp
    {
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        [[nodiscard]] bool operator==(const Stamp &) const = default;
        [[nodiscard]] static Stamp of(const struct stat &st) noexcept;
    };

    HostFolder(UniqueFd fd, std::string hostPath, const struct stat &st);
    [[nodiscard]] static std::shared_ptr<HostFolder> opened(UniqueFd fd, std::string hostPath, int &error);
    // After this program's own change: the reading stays, as of now.
    void keepReadingAsOfNow();
    [[nodiscard]] std::optional<Stamp> stampNow() const;
    [[nodiscard]] int read();

    UniqueFd m_fd;
    std::string m_hostPath;
    FolderIdentity m_identity;
    Stamp m_readStamp;
    std::shared_ptr<FolderReading> m_reading;
    bool m_readBefore = false;
};

} // namespace platform::wine
