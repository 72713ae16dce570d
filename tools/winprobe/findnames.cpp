// findnames PATTERN...            lists what FindFirstFileW/FindNextFileW return for each pattern, in order
// findnames --create FOLDER NAME...  creates empty files through CreateFileW
// Arguments may spell a code unit as \uXXXX. Each match is printed as its long name, its 8.3 short name
// (when Wine or Windows gives one), its code units, its attribute word (hex) and its size.
#include "ProbeOutput.h"

#include <windows.h>

#include <string>

namespace {

void list(const std::wstring& pattern)
{
    probe::out("pattern " + probe::toUtf8(pattern) + "\n");
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        probe::out("  no match, error " + probe::number(GetLastError()) + "\n");
        return;
    }
    do {
        const std::wstring_view name(found.cFileName);
        const std::wstring_view shortName(found.cAlternateFileName);
        probe::out("  " + probe::toUtf8(name) + "\t" + (shortName.empty() ? "-" : probe::toUtf8(shortName)) + "\t"
                   + probe::codeUnits(name) + "\tattributes " + probe::codeUnit(found.dwFileAttributes) + " size "
                   + probe::number(found.nFileSizeLow) + "\n");
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

int create(const std::wstring& folder, int count, wchar_t** names)
{
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const std::wstring path = folder + L"\\" + probe::unescape(names[i]);
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            probe::out("cannot create " + probe::toUtf8(path) + ": error " + probe::number(GetLastError()) + "\n");
            ++failed;
            continue;
        }
        CloseHandle(file);
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && std::wstring_view(argv[1]) == L"--create")
        return create(probe::unescape(argv[2]), argc - 3, argv + 3);
    if (argc < 2) {
        probe::err("usage: findnames PATTERN... | findnames --create FOLDER NAME...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        list(probe::unescape(argv[i]));
    return 0;
}
