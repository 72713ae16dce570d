#pragma once

#include "DriveMap.h"
#include "PathResolver.h"

#include "platform/WinFileSystem.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::wine {

class DirSearch;

// Windows' file operations over a Wine prefix's drives, the way Wine itself shows and reaches them:
// Windows paths resolved through a DriveMap onto the host, component by component.
//
// Names are those Wine shows: every entry but a dangling link is listed, a host name that is not
// UTF-8 shows each stray byte as U+FFFD, and characters Windows forbids stay in the name. A
// component Wine cannot reach (see isReachableName) is missing. Everything is done relative to open
// folder handles, so a folder renamed or replaced meanwhile is never silently swapped for another.
class PrefixFileSystem final : public WinFileSystem
{
public:
    explicit PrefixFileSystem(DriveMap drives);
    ~PrefixFileSystem() override;

    [[nodiscard]] const DriveMap &driveMap() const noexcept { return m_drives; }
    // The host path a Windows path stands for, as the host's bytes; throws
    // PlatformError(operation, path, reason) when it cannot be resolved. For tests.
    [[nodiscard]] std::string hostPath(std::u16string_view windowsPath, std::u16string_view operation) const;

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
    void beginRun() override;
    void endRun() override;

    class OperationEnd;
    struct Listing
    {
        std::shared_ptr<HostFolder> folder;
        std::shared_ptr<FolderReading> reading;
    };

    [[nodiscard]] std::shared_ptr<HostFolder> folderOf(std::u16string_view windowsFolder, const ErrorContext &context,
                                                       std::u16string *storedPath = nullptr) const;
    // The entry a path names, as a listed file of its own.
    [[nodiscard]] ListedFileState listed(std::u16string_view windowsPath, const ErrorContext &context) const;
    [[nodiscard]] Listing listingOf(std::u16string_view windowsFolder, const ErrorContext &context) const;
    // The state of a file this file system listed; a failure for any other.
    [[nodiscard]] static ListedFileState &stateOf(const ListedFile &file, const ErrorContext &context);
    [[nodiscard]] int wordOf(const FoundEntry &found, const ErrorContext &context) const;
    void setWord(ListedFileState &file, int attributes, const ErrorContext &context);
    [[nodiscard]] std::int64_t measure(ListedFileState &file, const ErrorContext &context);
    void copy(ListedFileState &source, std::u16string_view destinationWindowsPath);
    void remove(ListedFileState &file, const ErrorContext &context);
    [[nodiscard]] static TextFileReader read(const ListedFileState &file, const ErrorContext &context);

    DriveMap m_drives;
    mutable PathResolver m_resolver; // what a run found is kept, a cache as seen from outside
    std::unique_ptr<DirSearch> m_search;
};

} // namespace platform::wine
