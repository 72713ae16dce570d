#pragma once

#include "Win32Folder.h"

#include "platform/WinFileSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::win32 {

struct Win32ListedFile;

// Windows' file operations through Win32 itself. Paths are taken apart by the program's own rules
// (see Win32Path) and handed to Windows in their "\\?\" form, so a name reaches exactly the entry
// it names; Windows resolves each name without regard to case. (NTFS keeps names unique without
// regard to case, so the Wine build's "ambiguous name" has no counterpart here.)
//
// The directory search lists a folder with FindFirstFileW and applies the program's own wildcard
// rules to the long names, in the program's listing order, whatever the file system's order; never
// Windows' own matching, which also matches 8.3 short names. A folder a search or a run works in is
// held open, so nobody renames or removes it meanwhile, and the files it listed are opened through
// that handle. Before a file is measured, read, changed, copied or deleted, its handle's
// GetFileInformationByHandle must show the file the listing showed (the same size and times when
// it had not been opened before, the same volume and file index after); a delete goes through the
// handle whose volume, index, size and last write time were compared with what was copied or
// measured.
class Win32FileSystem final : public WinFileSystem
{
public:
    // Turns the system's critical-error dialogs off for the process: an empty floppy or card reader
    // is a drive that is not ready, never a dialog.
    Win32FileSystem();
    ~Win32FileSystem() override;

    [[nodiscard]] std::vector<DriveEntry> driveList() const override;
    [[nodiscard]] char16_t currentDrive() const override;
    [[nodiscard]] std::u16string currentFolder(char16_t letter) const override;

    [[nodiscard]] std::u16string findFirst(std::u16string_view pattern, int attributeFilter) override;
    [[nodiscard]] std::u16string findNext() override;
    [[nodiscard]] ListedFile foundFile() const override;
    [[nodiscard]] bool foundIsFolder() const override;

    [[nodiscard]] int attributes(std::u16string_view windowsPath) override;
    [[nodiscard]] int attributes(const ListedFile &file) override;
    void setAttributes(std::u16string_view windowsPath, int attributes) override;
    void setAttributes(const ListedFile &file, int attributes) override;
    [[nodiscard]] std::int64_t fileLength(std::u16string_view windowsPath) override;
    [[nodiscard]] std::int64_t fileLength(const ListedFile &file) override;
    void copyFile(std::u16string_view sourceWindowsPath, std::u16string_view destinationWindowsPath) override;
    void copyFile(const ListedFile &source, std::u16string_view destinationWindowsPath) override;
    void copyInto(const ListedFile &source, std::u16string_view destinationWindowsFolder, CopyName naming) override;
    void deleteFile(std::u16string_view windowsPath) override;
    void deleteFile(const ListedFile &file) override;
    [[nodiscard]] TextFileReader openText(std::u16string_view windowsPath) override;
    [[nodiscard]] TextFileReader openText(const ListedFile &file) override;

    [[nodiscard]] bool exists(std::u16string_view windowsPath) override;
    [[nodiscard]] FolderIdentity folderIdentity(std::u16string_view windowsFolder) override;
    [[nodiscard]] std::vector<std::u16string> danglingLinks(std::u16string_view windowsFolder) override;
    [[nodiscard]] std::vector<std::u16string> allNames(std::u16string_view windowsFolder) override;

    [[nodiscard]] std::u16string canonicalFolder(std::u16string_view windowsFolder) const override;
    [[nodiscard]] std::vector<std::u16string> subfolders(std::u16string_view windowsFolder) const override;

private:
    class Search;
    struct Kept
    {
        std::shared_ptr<FolderHandle> folder;
        std::shared_ptr<FolderListing> listing; // null until read, and again after this program changed the folder
        // The upper-case forms of the names the folder holds, for a copy's check: read once, then kept
        // up to date by this program's own copies; null until read, and again after a delete.
        std::shared_ptr<std::unordered_set<std::u16string>> taken;
        std::uint64_t lastUse = 0;
    };

    void beginRun() override;
    void endRun() override;

    // The open folder a path names: the one this run holds, else opened now (and held when in a run).
    // nullptr when the path names no folder; throws for anything else (drive not ready, ...).
    [[nodiscard]] std::shared_ptr<FolderHandle> folderAt(const Win32Path &path, const ErrorContext &context) const;
    // The same, a missing folder a failure too.
    [[nodiscard]] std::shared_ptr<FolderHandle> requireFolder(const Win32Path &path, const ErrorContext &context) const;
    // The entries of an open folder: what this run read of it, else read now.
    [[nodiscard]] std::shared_ptr<FolderListing> listingOf(const std::shared_ptr<FolderHandle> &folder,
                                                           const ErrorContext &context) const;
    // What this run keeps of an open folder; null outside a run or once the folder is no longer kept.
    [[nodiscard]] Kept *keptFor(const std::shared_ptr<FolderHandle> &folder) const;
    // After this program added or removed an entry: the folder is read afresh when next listed.
    void changed(const FolderHandle &folder) const;

    [[nodiscard]] static Win32ListedFile &stateOf(const ListedFile &file, const ErrorContext &context);

    [[nodiscard]] std::int64_t measure(Win32ListedFile &file, const ErrorContext &context);
    // A listed file opened to be copied: the one listed, and still what was measured.
    struct CopySource;
    [[nodiscard]] CopySource openCopySource(Win32ListedFile &source) const;
    // The copy of an open file into a folder under a name, where that name is free in any case.
    void writeCopy(HANDLE source, const BY_HANDLE_FILE_INFORMATION &info, const ErrorContext &from,
                   const Win32Path &folderPath, std::u16string_view name, const ErrorContext &to);
    // After a listed file was copied: what was copied is what a delete compares it with.
    static void copied(Win32ListedFile &source, const BY_HANDLE_FILE_INFORMATION &info);
    // The destination's folder and name, as a path names them.
    void writeCopyTo(HANDLE source, const BY_HANDLE_FILE_INFORMATION &info, const ErrorContext &from,
                     std::u16string_view destinationWindowsPath);
    void removeListed(Win32ListedFile &file, const ErrorContext &context);

    mutable int m_runDepth = 0;
    // Whether the run in progress has ended, as the files it listed see it; null outside a run.
    std::shared_ptr<bool> m_runEnded;
    mutable std::unordered_map<std::u16string, Kept> m_kept; // by the folder's path in upper case
    mutable std::vector<std::weak_ptr<FolderHandle>> m_runFolders; // every folder a run opened
    mutable std::uint64_t m_clock = 0;
    std::unique_ptr<Search> m_search;
};

} // namespace platform::win32
