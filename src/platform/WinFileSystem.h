#pragma once

#include "FolderIdentity.h"
#include "ListedFile.h"
#include "TextFileReader.h"
#include "WinPaths.h"

#include <algorithm>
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

// The drive list's entry: "c: [detail]".
[[nodiscard]] inline std::u16string driveEntryText(const DriveEntry &drive)
{
    return std::u16string{lowerDriveLetter(drive.letter)} + u": [" + drive.detail + u']';
}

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
    // disk before it gets its name. The destination names the copy by its text; a copy that must
    // keep the listed file's own name (which, on a platform whose names are bytes, need not be
    // UTF-8) goes through copyInto.
    virtual void copyFile(std::u16string_view sourceWindowsPath, std::u16string_view destinationWindowsPath) = 0;
    virtual void copyFile(const ListedFile &source, std::u16string_view destinationWindowsPath) = 0;
    // What copyInto names the copy after: the listed file's own name as the file system stores it,
    // whole (Source: a restored gauge), or up to its last '.' (the whole name when it has none)
    // followed by ".GAU" (Stem: a gauge's backup copy; "Clock.gau" -> "Clock.GAU", "a.b.gau" ->
    // "a.b.GAU", "Bare" -> "Bare.GAU"). Where names are stored as bytes (a Wine prefix on Linux) the
    // copy's name keeps the source's bytes, UTF-8 or not, and never is the listed text re-encoded;
    // where names are UTF-16 already (Windows) it is the listed name's own code units.
    enum class CopyName {
        Source,
        Stem,
    };
    // The name a listing shows for the copy that copyInto makes: the rule above applied to the
    // listed name (a '.' is never part of a longer character, so the stem of the bytes lists as the
    // stem of the listed name). The empty text for a null source.
    [[nodiscard]] static std::u16string copyShownName(const ListedFile &source, CopyName naming)
    {
        const std::u16string_view name = source.name();
        if (naming == CopyName::Source || source.isNull())
            return std::u16string(name);
        return std::u16string(name.substr(0, std::min(name.rfind(u'.'), name.size()))) += u".GAU";
    }
    // copyFile(source, ...) into a folder, under the name `naming` makes of the source's own name,
    // with all of copyFile's guarantees. The folder is resolved as a folder on its own: no name of
    // the source's can lead the copy out of it. Whether the name is taken (in any letter case:
    // "File exists") and whether Windows can reach it ("Invalid name") go by copyShownName. The
    // fault seam is asked as copyFile asks it: FileOp::CopyRead with the source's path, then
    // FileOp::CopyWrite with the destination's path, the folder, one backslash (a drive's root has
    // its own) and copyShownName; failures name the same paths. A missing folder fails ("No such
    // file or directory").
    virtual void copyInto(const ListedFile &source, std::u16string_view destinationWindowsFolder, CopyName naming) = 0;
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
    // Every name a folder holds, whatever it names: files and folders, hidden and system entries,
    // and what no listing shows (dangling links, pipes, sockets, devices); never "." and "..". Each
    // as a listing shows it, in listing order, from one reading of the folder as it is now (not a
    // reading a run kept from before a change). No copy can take any of these names, in any letter
    // case. The fault seam is asked once, FileOp::List with the folder as given; a folder that
    // does not exist, or cannot be read, fails.
    [[nodiscard]] virtual std::vector<std::u16string> allNames(std::u16string_view windowsFolder) = 0;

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
