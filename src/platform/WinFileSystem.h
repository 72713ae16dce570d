#pragma once

#include "FolderIdentity.h"
#include "ListedFile.h"
#include "TextFileReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A drive as the drive list shows it.
struct DriveEntry
{
    char16_t letter = u'C'; // upper case, 'A' to 'Z'
    std::u16string detail;  // what the list shows after the letter: the host folder, a volume label
    bool ready = true;      // false for a drive without a medium: opening it fails
};

// Windows' file operations as the program sees them, on whichever platform it runs: Windows paths
// ("C:\FS98\GAUGES\Clock.GAU", '\' as separator, names without regard to case) and the program's one
// directory search. Each platform implements it; every guarantee below holds on each, and the
// contract tests check it against each.
//
// Every failure is a PlatformError naming the operation, the Windows path and the reason. One object
// serves the whole program (the directory search is one for the program).
//
// Names are compared by their upper-case forms (upperName). A path is resolved name by name: the
// exact name first, else the one name equal in upper case; two or more and no exact one fail
// ("Ambiguous name"), never a guess. "." and ".." never climb above the drive's root. Paths start
// with a drive ("C:\..."); "C:" alone or "C:name" is taken relative to the drive's current folder.
//
// The guarantees a user's gauges rely on:
// - The listed file is the one acted on: length, attributes, copy and delete of a ListedFile act on
//   the very entry the search listed, through the folder the search opened, never on another file a
//   name could lead to.
// - No copy replaces a file: a destination whose name is taken, in any letter case, is a failure.
// - Every copy is complete and flushed to disk before it gets its name, so a copy with the final
//   name is always whole, and every copy made is on disk before the run's first delete.
// - A listed file is deleted only while it is still what was copied (or else measured): same file,
//   same size, same times; this run's own changes (removing another name of the same file) do not
//   count as changes, here or for a copy's source.
// - Read-only is cleared only on the checked file.
// - No temporary file survives a failure, an interrupt or a signal that ends the program.
class WinFileSystem
{
public:
    virtual ~WinFileSystem() = default;
    WinFileSystem(const WinFileSystem &) = delete;
    WinFileSystem &operator=(const WinFileSystem &) = delete;

    // An analysis or clean run: the folders it finds stay open and read until the outermost run
    // ends, so it reads each folder once and acts on what it listed. Outside a run every operation
    // looks afresh. When the outermost run ends every handle it opened is released, the ones that
    // ListedFiles of the run refer to included (a later run lists afresh), and the search in
    // progress ends. A ListedFile of a run that has ended is no longer acted on: each operation on
    // it fails with the reason "The run that listed it has ended".
    class RunScope
    {
    public:
        explicit RunScope(WinFileSystem &fs) : m_fs(fs) { m_fs.beginRun(); }
        ~RunScope() { m_fs.endRun(); }
        RunScope(const RunScope &) = delete;
        RunScope &operator=(const RunScope &) = delete;

    private:
        WinFileSystem &m_fs;
    };

    // --- drives ----------------------------------------------------------------------------------
    // The drives of the machine, sorted by letter.
    [[nodiscard]] virtual std::vector<DriveEntry> driveList() const = 0;
    // The process's current drive.
    [[nodiscard]] virtual char16_t currentDrive() const = 0;
    // A drive's current folder as a Windows path: the process's current folder when it lies on the
    // drive, else the drive's root ("D:\").
    [[nodiscard]] virtual std::u16string currentFolder(char16_t letter) const = 0;

    // --- the directory search --------------------------------------------------------------------
    // Starts a search (abandoning the one in progress) and returns its first name, or the empty
    // text. The pattern is a folder part and a last component with '*' and '?'; a pattern ending
    // in '\' lists everything. The filter admits ordinary files (read-only and archive ones
    // included) and, with its bits, folders (Attr::Directory), hidden (Attr::Hidden) and system
    // (Attr::System) entries. Dangling links and what is neither file nor folder never come out.
    // A listing yields "." and ".." first (except at a drive's root) when the pattern admits them,
    // then the entries in Wine's order (upper-case forms code unit by code unit, ties by exact
    // name); a name without wildcards yields every entry equal to it in upper case. Only long names
    // match, never short 8.3 ones. A folder that does not exist gives the empty text; one that
    // cannot be read throws.
    [[nodiscard]] virtual std::u16string findFirst(std::u16string_view pattern, int attributeFilter) = 0;
    // The next name of the search in progress, or the empty text at its end (or with none).
    [[nodiscard]] virtual std::u16string findNext() = 0;
    // The file of the name the search returned last; null for "." and "..", or with none.
    [[nodiscard]] virtual ListedFile foundFile() const = 0;
    // Whether the name the search returned last is a folder (links followed).
    [[nodiscard]] virtual bool foundIsFolder() const = 0;

    // --- attributes, length, copy, delete, text --------------------------------------------------
    // On a path, or on a listed file. The attribute word (Attr bits); a dangling link is a system file.
    [[nodiscard]] virtual int attributes(std::u16string_view windowsPath) = 0;
    [[nodiscard]] virtual int attributes(const ListedFile &file) = 0;
    // Only 0 (or Attr::Archive/ReadOnly combinations) are meaningful: clears hidden and system, and
    // read-only unless asked for. A link is left as it is. A listed file is changed only while it is
    // still what was measured or copied. A file with other names (hard links) keeps its read-only
    // state and stored attributes: read-only is lifted for this name alone, for its delete in the
    // same run.
    virtual void setAttributes(std::u16string_view windowsPath, int attributes) = 0;
    virtual void setAttributes(const ListedFile &file, int attributes) = 0;
    // Also what a later delete compares the file with. 64-bit.
    [[nodiscard]] virtual std::int64_t fileLength(std::u16string_view windowsPath) = 0;
    [[nodiscard]] virtual std::int64_t fileLength(const ListedFile &file) = 0;
    // Never replaces: a destination whose name is taken in any letter case is a failure. Reads only
    // a regular file, and only the one that was listed and measured; the copy is complete and on
    // disk before it gets its name.
    virtual void copyFile(std::u16string_view sourceWindowsPath, std::u16string_view destinationWindowsPath) = 0;
    virtual void copyFile(const ListedFile &source, std::u16string_view destinationWindowsPath) = 0;
    // Removes one file, a link itself and never its target; a read-only file is refused, as on
    // Windows. A listed file is removed only while it is still what was copied, or else measured.
    virtual void deleteFile(std::u16string_view windowsPath) = 0;
    virtual void deleteFile(const ListedFile &file) = 0;
    // Opens a regular text file for reading (see TextFileReader); never blocks on what is no regular
    // file.
    [[nodiscard]] virtual TextFileReader openText(std::u16string_view windowsPath) = 0;
    [[nodiscard]] virtual TextFileReader openText(const ListedFile &file) = 0;

    // Whether a path names an entry, of whatever kind.
    [[nodiscard]] virtual bool exists(std::u16string_view windowsPath) = 0;
    // The identity of a folder (links followed). Throws when it is no folder.
    [[nodiscard]] virtual FolderIdentity folderIdentity(std::u16string_view windowsFolder) = 0;
    // The links in a folder whose target is missing or cannot be reached, which no listing shows.
    [[nodiscard]] virtual std::vector<std::u16string> danglingLinks(std::u16string_view windowsFolder) = 0;

    // --- for the drive and directory lists (they do not touch the directory search) -------------
    // The folder's path with the names as stored on disk ("c:\fs98" -> "C:\FS98"; a root "C:\").
    // Throws when it cannot be resolved or read.
    [[nodiscard]] virtual std::u16string canonicalFolder(std::u16string_view windowsFolder) const = 0;
    // The visible (not hidden, not system) subfolders of a folder, in listing order.
    [[nodiscard]] virtual std::vector<std::u16string> subfolders(std::u16string_view windowsFolder) const = 0;

protected:
    WinFileSystem() = default;

private:
    virtual void beginRun() = 0;
    virtual void endRun() = 0;
};

} // namespace platform
