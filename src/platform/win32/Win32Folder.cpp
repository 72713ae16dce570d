#include "Win32Folder.h"

#include "FileIdentity.h"
#include "NtFile.h"
#include "WideText.h"

#include "platform/Attributes.h"
#include "platform/WinNames.h"

#include <algorithm>

namespace platform::win32 {

namespace {

// A look at what an entry leads to, where the listing cannot tell: whether a link's target is gone,
// and whether what Wine shows as an empty file is a host's pipe, socket or device (opening one for
// its attributes never blocks). Only a look, so by path: Wine finds a name in a folder of thousands
// at once by path, but looks through the whole folder for a name opened relative to it.
void examine(const FolderHandle &folder, ListedEntry &entry)
{
    const std::wstring path = folder.nativeChild(wide(entry.name));
    const UniqueHandle target(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const DWORD error = target.valid() ? 0 : ::GetLastError();
    if (entry.isLink())
        entry.dangling = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    if (target.valid() && !entry.isFolder())
        entry.special = ::GetFileType(target.get()) != FILE_TYPE_DISK;
}

// Links, and empty files: a pipe shows as one.
bool needsALook(const ListedEntry &entry)
{
    return entry.isLink() || (entry.size == 0 && !entry.isFolder());
}

ListedEntry entryOf(const WIN32_FIND_DATAW &found)
{
    ListedEntry entry;
    entry.name = fromWide(found.cFileName);
    entry.upper = upperName(entry.name);
    entry.attributes = found.dwFileAttributes;
    entry.reparseTag = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? found.dwReserved0 : 0;
    entry.size = sizeOf(found.nFileSizeHigh, found.nFileSizeLow);
    entry.created = fileTimeValue(found.ftCreationTime);
    entry.written = fileTimeValue(found.ftLastWriteTime);
    return entry;
}

} // namespace

FolderHandle::FolderHandle(UniqueHandle handle, Win32Path path, FolderIdentity identity)
    : m_handle(std::move(handle)), m_path(std::move(path)), m_native(m_path.native()), m_identity(identity)
{
}

std::shared_ptr<FolderHandle> FolderHandle::open(const Win32Path &path, Pin pin, unsigned long &error)
{
    // Pinned without FILE_SHARE_DELETE: nobody renames or removes the folder while a run works in it.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (pin == Pin::ForARun ? 0 : FILE_SHARE_DELETE);
    UniqueHandle handle(::CreateFileW(path.native().c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                      share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        error = ::GetLastError();
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
        error = ::GetLastError();
        return nullptr;
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = ERROR_DIRECTORY;
        return nullptr;
    }
    const FileIdentity identity = identityOf(info);
    return std::shared_ptr<FolderHandle>(new FolderHandle(std::move(handle), path, {identity.volume, identity.index}));
}

std::shared_ptr<FolderListing> readListing(const FolderHandle &folder, unsigned long &error)
{
    auto listing = std::make_shared<FolderListing>();
    const std::wstring pattern = folder.nativeChild(L"*");
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
            return listing; // an empty drive's root: not even "." is there
        return nullptr;
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        listing->entries.push_back(entryOf(found));
    } while (::FindNextFileW(search, &found));
    error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES)
        return nullptr;
    error = 0;
    for (ListedEntry &entry : listing->entries) {
        if (needsALook(entry) && isWin32Name(entry.name))
            examine(folder, entry);
    }
    std::sort(listing->entries.begin(), listing->entries.end(), [](const ListedEntry &a, const ListedEntry &b) {
        return listingLessWithUpper(a.upper, a.name, b.upper, b.name);
    });
    return listing;
}

bool listsEntry(const ListedEntry &entry, int attributeFilter)
{
    if (entry.dangling || entry.special || (entry.attributes & FILE_ATTRIBUTE_DEVICE))
        return false;
    if ((entry.attributes & FILE_ATTRIBUTE_HIDDEN) && !(attributeFilter & Attr::Hidden))
        return false;
    if ((entry.attributes & FILE_ATTRIBUTE_SYSTEM) && !(attributeFilter & Attr::System))
        return false;
    if (entry.isFolder())
        return attributeFilter & Attr::Directory;
    return true;
}

int attributeWord(DWORD attributes)
{
    return int(attributes) & (Attr::ReadOnly | Attr::Hidden | Attr::System | Attr::Directory | Attr::Archive);
}

} // namespace platform::win32
