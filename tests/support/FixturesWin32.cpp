/*
 * Windows versions of the host-folder helpers, built on FindFirstFileW. native turns a UTF-8 path
 * into the extended-length wide form, and utf8 turns found names back into UTF-8. walk descends
 * the tree recursively and hands each entry to a visitor; snapshot turns each entry into one line,
 * and filesIn reads a single folder.
 */
#include "Fixtures.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <functional>

namespace fixtures {

namespace {

std::wstring native(const std::string &utf8)
{
    // UTF-8 never needs more UTF-16 units than bytes, so utf8.size() is enough; a failed
    // conversion returns 0 and leaves the text empty.
    std::wstring text(utf8.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), int(text.size()));
    text.resize(std::size_t(std::max(length, 0)));
    for (wchar_t &c : text) {
        if (c == L'/')
            c = L'\\';
    }
    return L"\\\\?\\" + text;
}

std::string utf8(std::wstring_view text)
{
    // One UTF-16 unit gives at most 3 UTF-8 bytes, and a surrogate pair gives 4 bytes from 2
    // units.
    std::string bytes(text.size() * 3, '\0');
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), int(bytes.size()), nullptr, nullptr);
    bytes.resize(std::size_t(std::max(length, 0)));
    return bytes;
}

// Each entry below a folder, with what FindFirstFileW says of it; `relative` is the entries' path so far.
void walk(const std::wstring &folder, const std::string &relative,
          const std::function<void(const std::string &, const WIN32_FIND_DATAW &)> &visit)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // Top-level entries start with "/", e.g. "/GAUGES/zulu.gau", the same form the POSIX
        // snapshot produces.
        const std::string path = relative + "/" + utf8(name);
        visit(path, found);
        // Reparse points are listed but not entered, so junctions and links are not followed.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            walk(folder + L'\\' + name, path, visit);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace

std::vector<std::string> filesIn(const std::string &hostFolder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((native(hostFolder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // "." and ".." carry the directory attribute, so this test drops them along with
        // subfolders.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(utf8(found.cFileName));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> snapshot(const std::string &hostFolder)
{
    std::vector<std::string> lines;
    walk(native(hostFolder), {}, [&lines](const std::string &path, const WIN32_FIND_DATAW &found) {
        char line[512];
        // Attributes, size (high:low), write time and creation time, then dwReserved0 in hex.
        std::snprintf(line, sizeof line, " %lx %lu:%lu %lu:%lu %lu:%lu %lx", found.dwFileAttributes, found.nFileSizeHigh,
                      found.nFileSizeLow, found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime,
                      found.ftCreationTime.dwHighDateTime, found.ftCreationTime.dwLowDateTime, found.dwReserved0);
        lines.push_back(path + line);
    });
    std::sort(lines.begin(), lines.end());
    return lines;
}

void setEnvironment(std::string_view name, std::string_view value)
{
    // Through the C library, whose copy std::getenv reads; it passes the change on to Windows' own.
    std::string assignment = std::string(name) + '=' + std::string(value);
    ::_putenv(assignment.c_str());
}

} // namespace fixtures
