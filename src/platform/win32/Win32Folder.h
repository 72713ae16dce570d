#pragma once

#include "UniqueHandle.h"
#include "Win32Path.h"

#include "platform/FolderIdentity.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::win32 {

// A folder held open while a search or a run works in it. Its entries are opened through the handle
// itself (openInFolder), so what the program acts on is in the folder it listed. Held for a run, it
// is pinned: no other program may rename or delete it meanwhile (it is opened without
// FILE_SHARE_DELETE), so that its path, which the copies are made through, keeps naming it.
class FolderHandle
{
public:
    enum class Pin { No, ForARun };
    // nullptr with `error` set when the folder cannot be opened; ERROR_DIRECTORY when the path names
    // something that is not a folder.
    [[nodiscard]] static std::shared_ptr<FolderHandle> open(const Win32Path &path, Pin pin, unsigned long &error);

    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // INVALID_HANDLE_VALUE once released.
    [[nodiscard]] HANDLE get() const noexcept { return m_handle.get(); }
    [[nodiscard]] bool isOpen() const noexcept { return m_handle.valid(); }
    [[nodiscard]] const Win32Path &path() const noexcept { return m_path; }
    [[nodiscard]] const std::wstring &native() const noexcept { return m_native; }
    // The native path of a name in the folder.
    [[nodiscard]] std::wstring nativeChild(std::wstring_view name) const
    {
        std::wstring path = m_native;
        if (!path.ends_with(L'\\'))
            path += L'\\';
        path += name;
        return path;
    }
    [[nodiscard]] FolderIdentity identity() const noexcept { return m_identity; }
    // Closes the folder; its entries are then reached by opening it again by its path.
    void release() noexcept { m_handle.reset(); }

private:
    FolderHandle(UniqueHandle handle, Win32Path path, FolderIdentity identity);

    UniqueHandle m_handle;
    Win32Path m_path;
    std::wstring m_native;
    FolderIdentity m_identity;
};

// One entry of a folder as FindFirstFileW showed it.
struct ListedEntry
{
    std::u16string name;
    std::u16string upper; // upperName(name)
    DWORD attributes = 0;
    DWORD reparseTag = 0;
    std::int64_t size = 0;
    std::uint64_t created = 0;
    std::uint64_t written = 0;
    bool dangling = false; // a link whose target cannot be reached
    bool special = false;  // no file on a disk: what Wine shows of a host's pipe, socket or device

    // A symbolic link or a junction (on real Windows; Wine shows a host's link as what it leads to).
    [[nodiscard]] bool isLink() const noexcept
    {
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
               && (reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT);
    }
    [[nodiscard]] bool isFolder() const noexcept { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
};

// A folder's entries in the listing order of both builds (upper-case forms code unit by code unit,
// ties by the exact names), whatever order the file system gave them in (FAT keeps none). "." and
// ".." are not among them.
struct FolderListing
{
    std::vector<ListedEntry> entries;
};

// Reads the entries of an open folder; nullptr with `error` when it cannot be read.
[[nodiscard]] std::shared_ptr<FolderListing> readListing(const FolderHandle &folder, unsigned long &error);

// Whether a listing with the attribute filter (Attr bits) shows the entry: files, and folders with
// Attr::Directory; hidden and system ones only with their bits; dangling links and what is neither
// file nor folder never.
[[nodiscard]] bool listsEntry(const ListedEntry &entry, int attributeFilter);

// The attribute word of Windows' attributes: the program's five bits (Attr).
[[nodiscard]] int attributeWord(DWORD attributes);

} // namespace platform::win32
