// Checks that the C++20 library and the Win32 calls the program relies on build, link statically and run;
// scripts/check-xp-imports then checks that everything it imports exists on Windows XP SP3.
// Exit status 0 when every check holds; each failed check is named on standard error.
#include "ProbeOutput.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace {

// Shared by every check and read by wmain to choose the exit status and summary line.
int failures = 0;

// A failed check is counted and named, but never stops the run, so one run reports every failing
// check.
void check(bool holds, std::string_view what)
{
    if (!holds) {
        ++failures;
        probe::err("FAILED: ");
        probe::err(what);
        probe::err("\n");
    }
}

// Copies unit for unit. On Windows wchar_t is 16 bits, so the result keeps the same UTF-16 code
// units.
std::u16string toU16(std::wstring_view text) { return {text.begin(), text.end()}; }

void checkStrings()
{
    // S, t, r, a, ß, e, ., G, A, U gives 10 units with ß at index 4. Both the length and that unit
    // are compared.
    const std::u16string name = toU16(L"Stra\u00DFe.GAU");
    check(name.size() == 10 && name[4] == u'\u00DF', "u16string holds UTF-16 units");
    std::string ascii = "alt_main";
    // Subtracts 32 from ASCII lower-case letters only, so 'a' (97) becomes 'A' (65) and '_' is
    // left alone.
    std::ranges::transform(ascii, ascii.begin(), [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    check(ascii == "ALT_MAIN", "std::string and ranges");
    // Keys compare as u16strings, so u"A" sorts before u"B" even though it is listed second. The
    // first entry therefore holds 1.
    std::map<std::u16string, int> byName{{u"B", 2}, {u"A", 1}};
    check(byName.begin()->second == 1, "std::map ordering");
    std::variant<int, std::u16string> either = u"x";
    check(std::holds_alternative<std::u16string>(either), "std::variant");
    const std::optional<int> none;
    check(!none.has_value(), "std::optional");
}

void checkCharconv()
{
    char buffer[32];
    // to_chars writes no terminator, so the view runs from buffer to the returned end pointer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, 123456789);
    check(std::string_view(buffer, written.ptr) == "123456789", "to_chars int");
    int parsed = 0;
    const std::string_view text = "4096 bytes";
    // Parsing stops at the space, giving 4096. A success leaves ec value-initialised, which is why
    // it is compared with std::errc().
    const auto read = std::from_chars(text.data(), text.data() + text.size(), parsed);
    check(read.ec == std::errc() && parsed == 4096, "from_chars int");
    // Fixed notation with precision 1 gives exactly "2.5".
    const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, 2.5, std::chars_format::fixed, 1);
    check(std::string_view(buffer, fixed.ptr) == "2.5", "to_chars double");
}

void checkExceptions()
{
    bool caught = false;
    try {
        // The vector holds 3 elements, so at(7) throws std::out_of_range. The throw must be caught
        // here for the check to hold.
        std::vector<int> numbers{1, 2, 3};
        (void)numbers.at(7);
    } catch (const std::out_of_range&) {
        caught = true;
    }
    check(caught, "exceptions unwind through the static runtime");
    auto owned = std::make_unique<std::vector<std::u16string>>(3, u"x");
    check(std::span(*owned).size() == 3, "std::span over a vector");
}

void checkStreams()
{
    // Each line is flushed as soon as it is written, so both lines reach standard output before
    // any later output.
    std::cout << "iostream ok\n" << std::flush;
    std::printf("cstdio ok\n");
    std::fflush(stdout);
}

void checkClock()
{
    const auto start = std::chrono::steady_clock::now();
    // steady_clock never goes backwards, so a second reading is never earlier than the first.
    check(std::chrono::steady_clock::now() >= start, "steady_clock");
}

std::wstring tempFolder()
{
    wchar_t path[MAX_PATH + 1];
    // On success the count excludes the terminator, so the string holds just the path. A zero
    // return yields an empty string.
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    return std::wstring(path, length);
}

void checkFilesystem()
{
    namespace fs = std::filesystem;
    // The process id makes the folder name unique per run, for example cxxprobe-1234.
    const fs::path folder = fs::path(tempFolder()) / (L"cxxprobe-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code error;
    // The error_code overloads report failure through error instead of throwing.
    fs::create_directory(folder, error);
    check(!error, "filesystem::create_directory");
    {
        // CREATE_NEW fails if the name already exists. Nothing is written, so the file_size check
        // below expects 0.
        HANDLE file = CreateFileW((folder / L"Clock.gau").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        check(file != INVALID_HANDLE_VALUE, "CreateFileW");
        // The handle was opened with no sharing, so it is closed before the folder is listed and
        // removed.
        CloseHandle(file);
    }
    int entries = 0;
    // If the iterator cannot be built it equals the end iterator, and the count check then fails.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        check(entry.path().filename() == L"Clock.gau", "directory_iterator name");
        ++entries;
    }
    check(entries == 1, "directory_iterator count");
    check(fs::file_size(folder / L"Clock.gau", error) == 0 && !error, "filesystem::file_size");

    WIN32_FIND_DATAW found;
    // The pattern is upper-case while the file was created as Clock.gau. The check expects the
    // stored spelling back.
    const HANDLE search = FindFirstFileW((folder / L"*.GAU").c_str(), &found);
    check(search != INVALID_HANDLE_VALUE && std::wstring_view(found.cFileName) == L"Clock.gau",
          "FindFirstFileW matches without regard to case");
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    check(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, "GetFileAttributesW");

    fs::remove_all(folder, error);
    // After removal, the attribute query must fail for the folder.
    check(!error && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES, "filesystem::remove_all");
}

void checkRegistry()
{
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                                      KEY_READ | KEY_WOW64_32KEY, &key);
    check(status == ERROR_SUCCESS, "RegOpenKeyExA in the 32-bit view");
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
}

// Returning FALSE passes each console event on to the next handler, so Ctrl+C keeps its default
// effect.
BOOL WINAPI onConsoleEvent(DWORD) { return FALSE; }

void checkSystem()
{
    // Suppresses the system error boxes that a drive query could otherwise raise, for example for
    // an empty drive.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    check(SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0, "SetConsoleCtrlHandler");
    wchar_t drives[128];
    // Drives come back as a list of null-terminated strings such as "C:\" then "D:\", ending with
    // an extra null. The return value is the length without the last null when it fits, and the
    // needed size when it does not. A value below 128 therefore means the list fitted, and
    // drives[1] is the first colon.
    const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(drives)), drives);
    check(length > 0 && length < std::size(drives) && drives[1] == L':', "GetLogicalDriveStringsW");
}

} // namespace

int wmain()
{
    checkStrings();
    checkCharconv();
    checkExceptions();
    checkStreams();
    checkClock();
    checkFilesystem();
    checkRegistry();
    checkSystem();
    // Exit status 0 means no check failed, and 1 means at least one did.
    probe::out(failures == 0 ? "all checks hold\n" : "some checks failed\n");
    return failures == 0 ? 0 : 1;
}
