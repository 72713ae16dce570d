#pragma once

#include "FolderIdentity.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace platform {

// What stat() says of a file that tells it apart from any other file or any later state of it: the
// same device and inode, unchanged in size and in its modification and change times.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0;
    qint64 changedNanoseconds = 0;
    [[nodiscard]] bool operator==(const FileIdentity &) const = default;
    [[nodiscard]] static FileIdentity of(const struct stat &st) noexcept;
};

enum class EntryKind : quint8 {
    Unknown,      // not examined yet
    File,
    Folder,
    DanglingLink, // a link whose target is missing or cannot be reached
    Special,      // a pipe, socket or device: never listed, never touched
    Gone,         // vanished since the reading
};

// One entry of a folder reading, with what this run learnt of it when it was first asked.
struct FolderEntry
{
    QByteArray hostName;
    QString name;  // as listed
    QString upper; // upperName(name)
    unsigned char direntType = DT_UNKNOWN;
    bool removed = false; // deleted by this program since the reading

    // A file the reading saw as such, not reached through a link: its stat is its entry's.
    [[nodiscard]] bool isPlainFile() const noexcept { return direntType == DT_REG && !isLink; }

    EntryKind kind = EntryKind::Unknown;
    bool isLink = false;
    // hidden and system as user.DOSATTRIB stores them; -1 not read yet, -2 none stored
    qint8 storedBits = -1;
    // Read-only lifted for this name alone: a file with other names keeps its mode (see setAttributes).
    bool readOnlyLifted = false;
};

// One reading of a folder's entries. Indices into entries() stay valid for the reading's life:
// entries this program deletes are marked removed, entries it creates are appended.
class FolderReading
{
public:
    [[nodiscard]] std::vector<FolderEntry> &entries() noexcept { return m_entries; }
    [[nodiscard]] const std::vector<FolderEntry> &entries() const noexcept { return m_entries; }

    void add(FolderEntry entry);
    // The entries in Wine's listing order: by upper-case form code unit by code unit, ties by the
    // exact names. Sorted when first asked for, and kept in order from then on.
    [[nodiscard]] const std::vector<int> &order() const;
    // The entries (not removed) whose upper-case form is `upper`, in listing order.
    [[nodiscard]] std::vector<int> withUpper(QStringView upper) const;
    // The entry (not removed) of that host name, or -1.
    [[nodiscard]] int withHostName(const QByteArray &hostName, const QString &upper) const;

private:
    [[nodiscard]] bool indexLess(int a, int b) const;

    std::vector<FolderEntry> m_entries;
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
    [[nodiscard]] static std::shared_ptr<HostFolder> openHost(const QByteArray &hostPath, int &error);
    [[nodiscard]] static std::shared_ptr<HostFolder> openChild(const HostFolder &parent, const QByteArray &hostName,
                                                               int &error);

    HostFolder(const HostFolder &) = delete;
    HostFolder &operator=(const HostFolder &) = delete;

    [[nodiscard]] int fd() const noexcept { return m_fd.get(); }
    // Closes the descriptor and drops the reading, once the run that opened the folder ends; a
    // listed file that still holds the folder keeps its name but reaches nothing through it.
    void release() noexcept;
    [[nodiscard]] bool released() const noexcept { return !m_fd.valid(); }
    [[nodiscard]] const QByteArray &hostPath() const noexcept { return m_hostPath; }
    [[nodiscard]] QByteArray childHostPath(const QByteArray &hostName) const;
    [[nodiscard]] FolderIdentity identity() const noexcept { return m_identity; }

    // The kept reading, read now if there is none; nullptr with `error` when it cannot be read.
    [[nodiscard]] std::shared_ptr<FolderReading> kept(int &error);
    // The reading as the folder is now: the kept one unless the folder changed since it was read.
    // `fresh` says whether it was read just now.
    [[nodiscard]] std::shared_ptr<FolderReading> current(int &error, bool *fresh = nullptr);

    // This program's own changes, so that they do not count as changes by others: call
    // beforeChange() first, then one of the others once the change is made.
    void beforeChange();
    void afterAdding(const QByteArray &hostName, EntryKind kind);
    void afterRemoving(const QByteArray &hostName);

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
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;
        qint64 changedSeconds = 0;
        qint64 changedNanoseconds = 0;
        [[nodiscard]] bool operator==(const Stamp &) const = default;
        [[nodiscard]] static Stamp of(const struct stat &st) noexcept;
    };

    HostFolder(UniqueFd fd, QByteArray hostPath, const struct stat &st);
    [[nodiscard]] static std::shared_ptr<HostFolder> opened(UniqueFd fd, QByteArray hostPath, int &error);
    // After this program's own change: the reading stays, as of now.
    void keepReadingAsOfNow();
    [[nodiscard]] std::optional<Stamp> stampNow() const;
    [[nodiscard]] int read();

    UniqueFd m_fd;
    QByteArray m_hostPath;
    FolderIdentity m_identity;
    Stamp m_readStamp;
    std::shared_ptr<FolderReading> m_reading;
    bool m_readBefore = false;
};

} // namespace platform
