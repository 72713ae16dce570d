/*
 * Builds and removes a temporary folder tree on Windows through the wide-character API. m_root and
 * every returned path are UTF-8 with backslashes; native turns them into wide "\\?\" paths just at
 * each call. The constructor makes a new folder named after the process id and a counter under the
 * long form of the temporary path. The destructor clears attributes and deletes the tree depth
 * first.
 */
#include "TempTree.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace {

std::wstring wide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    // Asked with a null buffer, the call returns the length needed in UTF-16 units, and the second
    // call fills the text; empty input returns early because a zero input length makes the call
    // fail.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

std::string utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// Windows' own form of a tree path: backslashes, and "\\?\" so that names keep trailing spaces and dots.
std::wstring native(const std::string &path)
{
    // With the "\\?\" prefix the API does not turn '/' into '\', so the conversion must happen
    // here first.
    std::wstring text = wide(path);
    for (wchar_t &c : text) {
        if (c == L'/')
            c = L'\\';
    }
    return L"\\\\?\\" + text;
}

[[noreturn]] void fail(const std::string &what, const std::string &path)
{
    throw std::runtime_error("cannot " + what + " " + path + " (error " + std::to_string(::GetLastError()) + ")");
}

// Every folder on the way to `full`, below `root`, made as needed.
void makeParents(const std::string &root, const std::string &full)
{
    // Parents below the root only, with a trailing backslash excluded; CreateDirectoryW failing on
    // a folder that exists is ignored.
    for (std::size_t slash = full.find('\\', root.size() + 1); slash != std::string::npos && slash < full.size() - 1;
         slash = full.find('\\', slash + 1))
        ::CreateDirectoryW(native(full.substr(0, slash)).c_str(), nullptr);
}

// Read-only files and folders a test locked must not keep the tree from going.
void removeTree(const std::wstring &folder)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L'\\' + name;
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Reparse points such as junctions are not followed; the entry itself is deleted, or
            // removed as a folder when DeleteFileW refuses it.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                removeTree(path);
            else if (!::DeleteFileW(path.c_str()))
                ::RemoveDirectoryW(path.c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

std::string joined(const std::string &root, std::string_view relative)
{
    // Forward slashes in the name become backslashes too, so returned paths use Windows' separator
    // throughout.
    std::string path = root + '\\' + std::string(relative);
    for (char &c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

} // namespace

TempTree::TempTree()
{
    wchar_t base[MAX_PATH + 1] = {};
    // The temporary path ends in a backslash, removed below; when the long form fails or does not
    // fit, the path as given is used.
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    // The long form: tests compare the paths the program shows with these.
    wchar_t longForm[MAX_PATH + 1] = {};
    const DWORD longLength = ::GetLongPathNameW(base, longForm, MAX_PATH + 1);
    std::wstring folder = longLength > 0 && longLength <= MAX_PATH ? std::wstring(longForm, longLength)
                                                                   : std::wstring(base, length);
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    // The counter is shared by every tree in the process; a name already taken moves on to the
    // next number, while any other error gives up at once.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring candidate = folder + L"\\dialtrim-test-" + std::to_wstring(::GetCurrentProcessId()) + L'-'
                                       + std::to_wstring(counter++);
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_root = utf8(candidate);
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    fail("create a temporary folder in", utf8(folder));
}

TempTree::TempTree(const std::vector<Entry> &entries) : TempTree()
{
    add(entries);
}

TempTree::~TempTree()
{
    removeTree(native(m_root));
}

std::string TempTree::path(std::string_view relative) const
{
    // An empty name gives the root itself.
    return relative.empty() ? m_root : joined(m_root, relative);
}

std::string TempTree::writeFile(std::string_view relative, std::string_view content)
{
    const std::string full = path(relative);
    makeParents(m_root, full);
    // CREATE_ALWAYS creates the file or truncates one that exists; sharing lets others read or
    // delete it while it is open.
    const HANDLE file = ::CreateFileW(native(full).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail("write", full);
    DWORD written = 0;
    // Empty content skips WriteFile; the handle is closed before any failure is thrown.
    const bool ok = content.empty()
                    || (::WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) && written == content.size());
    ::CloseHandle(file);
    if (!ok)
        fail("write", full);
    return full;
}

std::string TempTree::makeFolder(std::string_view relative)
{
    std::string full = path(relative);
    // path turns a trailing '/' into '\', which CreateDirectoryW does not need.
    if (full.ends_with('\\'))
        full.pop_back();
    makeParents(m_root, full + '\\');
    // A folder that already exists is accepted, so makeFolder may be called twice for one name.
    if (!::CreateDirectoryW(native(full).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        fail("make", full);
    return full;
}

std::string TempTree::read(std::string_view relative) const
{
    std::string bytes;
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, so a folder reads as empty
    // just as a missing file does.
    const HANDLE file = ::CreateFileW(native(path(relative)).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[65536];
    DWORD got = 0;
    // ReadFile succeeds with 0 bytes at end of file, which ends the loop.
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

bool TempTree::exists(std::string_view relative) const
{
    // Folders and files both count; only a failed attribute lookup means absent.
    return ::GetFileAttributesW(native(path(relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Windows keeps the hidden and system bits with the file itself: the word's bits become the file's.
bool TempTree::storeAttributes(std::string_view relative, std::string_view word)
{
    const std::wstring path = native(this->path(relative));
    const DWORD now = ::GetFileAttributesW(path.c_str());
    if (now == INVALID_FILE_ATTRIBUTES)
        return false;
    // The word is parsed as hexadecimal, where stoul accepts a leading "0x": "0x6" keeps hidden
    // (0x2) and system (0x4), and text without digits throws.
    const DWORD stored = DWORD(std::stoul(std::string(word), nullptr, 16)) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // NORMAL is valid only on its own, so it is dropped beside other bits and used when nothing
    // else remains.
    const DWORD attributes = (now & ~(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NORMAL)) | stored;
    return ::SetFileAttributesW(path.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
}
