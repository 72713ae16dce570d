#pragma once

#include "DriveMap.h"
#include "TextFileReader.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class DirSearch;
class FolderNameCache;

// Windows' file operations over the host: Windows paths ("C:\FS98\GAUGES\Clock.GAU", '\' as
// separator, names without regard to case) resolved through a DriveMap, and the program's one
// directory search. Every failure is a PlatformError naming the operation, the Windows path and
// the reason. One object serves the whole program (the directory search is one for the program).
//
// Path resolution, component by component: the exact name first, else the one name that matches
// without regard to case; two or more such names and no exact one fail ("Ambiguous name"), never
// a guess. Host names that cannot be Windows names are invisible. "." and ".." never climb above
// the drive's root. Paths must start with a drive ("C:\..."); "C:" alone or "C:name" is taken
// relative to the drive's current folder.
class WinFileSystem
{
public:
    explicit WinFileSystem(DriveMap drives);
    ~WinFileSystem();
    WinFileSystem(const WinFileSystem &) = delete;
    WinFileSystem &operator=(const WinFileSystem &) = delete;

    [[nodiscard]] const DriveMap &drives() const noexcept { return m_drives; }

    // --- the directory search ------------------------------------------------------------------
    // Starts a search (abandoning the one in progress) and returns its first name, or the empty
    // text. The pattern is a folder part and a last component with '*' and '?'; a pattern ending
    // in '\' lists everything. Filter 0: ordinary files (read-only and archive included); filter 16
    // (Attr::Directory): folders as well. Hidden and system entries are never returned. A listing
    // yields "." and ".." first (except at a drive's root) when the pattern admits them, then the
    // entries in Wine's order (upper-case forms code unit by code unit, ties by exact name).
    // A folder that does not exist gives the empty text; one that cannot be read throws.
    QString findFirst(const QString &pattern, int attributeFilter);
    // The next name of the search in progress, or the empty text at its end (or with none).
    QString findNext();

    // --- attributes, length, copy, delete ------------------------------------------------------
    // The attribute word as Wine maps it (Attr bits). Throws when the path does not resolve.
    [[nodiscard]] int attributes(const QString &windowsPath);
    // Only 0 (or Attr::Archive/ReadOnly combinations) are meaningful: clears hidden and system,
    // gives the owner write permission unless ReadOnly is asked for.
    void setAttributes(const QString &windowsPath, int attributes);
    [[nodiscard]] qint64 fileLength(const QString &windowsPath);
    // Never replaces: an existing destination is a failure. Writes to a temporary name in the
    // destination folder, flushes it to disk, then renames it into place.
    void copyFile(const QString &sourceWindowsPath, const QString &destinationWindowsPath);
    // Removes one file; a link itself, never its target.
    void deleteFile(const QString &windowsPath);
    // Opens a text file for reading (see TextFileReader).
    [[nodiscard]] TextFileReader openText(const QString &windowsPath);

    // --- for the drive and directory lists (they do not touch the directory search) -------------
    // The folder as the host sees it; throws when it does not resolve, is no folder, or its drive
    // is not ready.
    [[nodiscard]] QString hostFolder(const QString &windowsFolder) const;
    // The folder's path with the names as stored on disk ("c:\fs98" -> "C:\FS98"; a root "C:\").
    // Throws as hostFolder does, and when the folder cannot be read.
    [[nodiscard]] QString canonicalFolder(const QString &windowsFolder) const;
    // The visible (not hidden, not system) subfolders of a folder, sorted without regard to case.
    [[nodiscard]] QStringList subfolders(const QString &windowsFolder) const;

    // The host path a Windows path stands for; throws PlatformError(operation, path, reason) when
    // it cannot be resolved. For tests and the benchmark.
    [[nodiscard]] QString hostPath(const QString &windowsPath, const QString &operation) const;

private:
    // Before any change to a file: what the last listing worked out may no longer hold.
    void forgetListedWords() noexcept;

    DriveMap m_drives;
    std::unique_ptr<DirSearch> m_search;
    std::unique_ptr<FolderNameCache> m_names; // folders read to find a name by case
};

} // namespace platform
