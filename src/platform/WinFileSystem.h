#pragma once

#include "DriveMap.h"
#include "FolderIdentity.h"
#include "ListedFile.h"
#include "PathResolver.h"
#include "TextFileReader.h"
#include "UniqueFd.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class DirSearch;
struct ErrorContext;

// Windows' file operations over the host: Windows paths ("C:\FS98\GAUGES\Clock.GAU", '\' as
// separator, names without regard to case) resolved through a DriveMap, and the program's one
// directory search. Every failure is a PlatformError naming the operation, the Windows path and
// the reason. One object serves the whole program (the directory search is one for the program).
//
// Names are those Wine shows: every entry but a dangling link is listed, a host name that is not
// UTF-8 shows each stray byte as U+FFFD, and characters Windows forbids stay in the name. A path is
// resolved component by component: the exact name first, else the one name equal in upper case;
// two or more and no exact one fail ("Ambiguous name"), never a guess. A component Wine cannot
// reach (see isReachableName) is missing. "." and ".." never climb above the drive's root. Paths
// start with a drive ("C:\..."); "C:" alone or "C:name" is taken relative to the drive's current
// folder.
class WinFileSystem
{
public:
    explicit WinFileSystem(DriveMap drives);
    ~WinFileSystem();
    WinFileSystem(const WinFileSystem &) = delete;
    WinFileSystem &operator=(const WinFileSystem &) = delete;

    [[nodiscard]] const DriveMap &drives() const noexcept { return m_drives; }

    // An analysis or clean run: the folders it finds stay open and read until the outermost run
    // ends, so it reads each folder once and acts on what it listed. Outside a run every operation
    // looks afresh. When the outermost run ends, every descriptor it opened is closed (the search in
    // progress ends too), so a disk can be unmounted; a file it listed can no longer be acted on.
    class RunScope
    {
    public:
        explicit RunScope(WinFileSystem &fs) : m_fs(fs) { m_fs.m_resolver.beginRun(); }
        ~RunScope() { m_fs.endRun(); }
        RunScope(const RunScope &) = delete;
        RunScope &operator=(const RunScope &) = delete;

    private:
        WinFileSystem &m_fs;
    };

    // --- the directory search ------------------------------------------------------------------
    // Starts a search (abandoning the one in progress) and returns its first name, or the empty
    // text. The pattern is a folder part and a last component with '*' and '?'; a pattern ending
    // in '\' lists everything. The filter admits ordinary files (read-only and archive ones
    // included) and, with its bits, folders (Attr::Directory), hidden (Attr::Hidden) and system
    // (Attr::System) entries. Dangling links and what is neither file nor folder never come out.
    // A listing yields "." and ".." first (except at a drive's root) when the pattern admits them,
    // then the entries in Wine's order (upper-case forms code unit by code unit, ties by exact
    // name); a name without wildcards yields every entry equal to it in upper case.
    // A folder that does not exist gives the empty text; one that cannot be read throws.
    QString findFirst(const QString &pattern, int attributeFilter);
    // The next name of the search in progress, or the empty text at its end (or with none).
    QString findNext();
    // The file of the name the search returned last; null for "." and "..", or with none.
    [[nodiscard]] ListedFile foundFile() const;
    // Whether the name the search returned last is a folder (links followed).
    [[nodiscard]] bool foundIsFolder() const;

    // --- attributes, length, copy, delete, text ------------------------------------------------
    // On a path, or on a listed file; the listed file's own folder entry is used, never the path
    // again. The attribute word as Wine maps it (Attr bits); a dangling link is a system file.
    [[nodiscard]] int attributes(const QString &windowsPath);
    [[nodiscard]] int attributes(const ListedFile &file);
    // Only 0 (or Attr::Archive/ReadOnly combinations) are meaningful: clears hidden and system,
    // gives the owner write permission unless ReadOnly is asked for. A link is left as it is. A
    // listed file is changed only while it is still what was copied, or else measured. A file with
    // other names (hard links) keeps its mode and stored word: only this name's read-only state is
    // lifted, for a later delete through the same listing (within a run, through its path too).
    void setAttributes(const QString &windowsPath, int attributes);
    void setAttributes(const ListedFile &file, int attributes);
    // Also what a later delete compares the file with.
    [[nodiscard]] qint64 fileLength(const QString &windowsPath);
    [[nodiscard]] qint64 fileLength(const ListedFile &file);
    // Never replaces: a destination whose name is taken in any letter case is a failure. Reads only
    // a regular file, and only the one that was listed and measured; the copy is complete and on
    // disk before it gets its name. A destination path names the copy by its text, in UTF-8; a copy
    // whose name must keep the bytes of a name that is not UTF-8 goes through copyInto.
    void copyFile(const QString &sourceWindowsPath, const QString &destinationWindowsPath);
    void copyFile(const ListedFile &source, const QString &destinationWindowsPath);
    // What a copy into a folder is named after: the listed file's own host name, whose bytes are
    // kept whether they are UTF-8 or not, whole (Source) or with the extension from its last dot
    // replaced by ".GAU" (Stem: a gauge's backup copy).
    enum class CopyName {
        Source,
        Stem,
    };
    // The same copy into a folder, under the name `naming` makes of the source's bytes. Whether that
    // name is taken, and the Windows path that progress and failures name, go by the name a listing
    // would show for those bytes (copyShownName).
    void copyInto(const ListedFile &source, const QString &destinationWindowsFolder, CopyName naming);
    // The name a listing shows for the copy copyInto makes (the source is not null).
    [[nodiscard]] static QString copyShownName(const ListedFile &source, CopyName naming);
    // Removes one file, a link itself and never its target; a read-only file is refused, as on
    // Windows. A listed file is removed only while it is still what was copied, or else measured
    // (device, inode, size, modification and change times); removing one name of a file with others
    // changes the file, but that change of this program's own counts as none for its other names.
    void deleteFile(const QString &windowsPath);
    void deleteFile(const ListedFile &file);
    // Opens a regular text file for reading (see TextFileReader).
    [[nodiscard]] TextFileReader openText(const QString &windowsPath);
    [[nodiscard]] TextFileReader openText(const ListedFile &file);

    // Whether a path names an entry, of whatever kind.
    [[nodiscard]] bool exists(const QString &windowsPath);
    // The identity of a folder (links followed). Throws when it is no folder.
    [[nodiscard]] FolderIdentity folderIdentity(const QString &windowsFolder);
    // The links in a folder whose target is missing or cannot be reached, which no listing shows.
    [[nodiscard]] QStringList danglingLinks(const QString &windowsFolder);
    // Every name a folder holds as a listing would show it, whatever it names: folders, hidden and
    // system entries, dangling links, pipes, sockets and devices too; in listing order, from one
    // reading of the folder as it is now. No copy can take any of them, in any letter case.
    [[nodiscard]] QStringList allNames(const QString &windowsFolder);

    // --- for the drive and directory lists (they do not touch the directory search) -------------
    // The folder's path with the names as stored on disk ("c:\fs98" -> "C:\FS98"; a root "C:\").
    // Throws as hostFolder does, and when the folder cannot be read.
    [[nodiscard]] QString canonicalFolder(const QString &windowsFolder) const;
    // The visible (not hidden, not system) subfolders of a folder, sorted without regard to case.
    [[nodiscard]] QStringList subfolders(const QString &windowsFolder) const;

    // The host path a Windows path stands for, as the host's bytes (a name need not be UTF-8); throws
    // PlatformError(operation, path, reason) when it cannot be resolved. For tests.
    [[nodiscard]] QByteArray hostPath(const QString &windowsPath, const QString &operation) const;

private:
    class OperationEnd;

    void endRun();

    [[nodiscard]] std::shared_ptr<HostFolder> folderOf(const QString &windowsFolder, const ErrorContext &context,
                                                       QStringList *storedNames = nullptr) const;
    [[nodiscard]] ListedFile listed(const QString &windowsPath, const ErrorContext &context) const;
    struct Listing
    {
        std::shared_ptr<HostFolder> folder;
        std::shared_ptr<FolderReading> reading;
    };
    // A folder and this run's reading of it; asks the fault seam first.
    [[nodiscard]] Listing listingOf(const QString &windowsFolder, const ErrorContext &context) const;
    [[nodiscard]] int wordOf(const FoundEntry &found, const ErrorContext &context) const;
    void setWord(ListedFileState &file, int attributes, const ErrorContext &context);
    [[nodiscard]] qint64 measure(ListedFileState &file, const ErrorContext &context);
    void copy(ListedFileState &source, const QString &destinationWindowsPath);
    void copyInto(ListedFileState &source, const QString &destinationWindowsFolder, CopyName naming);
    // The two halves of a copy: the source opened (only the file listed and measured, if it was),
    // then written under its host name into the folder, which must not hold its listed name.
    [[nodiscard]] UniqueFd openCopySource(ListedFileState &source, FileIdentity &identity);
    void writeCopy(ListedFileState &source, const UniqueFd &input, const FileIdentity &identity,
                   const WinPath &destinationFolder, const QByteArray &hostName, const ErrorContext &to);
    void remove(ListedFileState &file, const ErrorContext &context);
    [[nodiscard]] static TextFileReader read(const ListedFileState &file, const ErrorContext &context);

    DriveMap m_drives;
    mutable PathResolver m_resolver; // what a run found is kept, a cache as seen from outside
    std::unique_ptr<DirSearch> m_search;
};

} // namespace platform
