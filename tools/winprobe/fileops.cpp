// fileops move-case FOLDER     MoveFileExW without replacing, onto a name that exists in another case
// fileops identity FOLDER      GetFileInformationByHandle: volume serial and file index of files and links
// fileops delete FOLDER        ways to delete a file through the handle whose identity was checked
// fileops delete-wait FILE     opens FILE, waits for a line on standard input, then deletes through the handle
// fileops hold-temp FILE on-close|disposition
//                              makes FILE deleted when its handle closes, then waits to be killed
// FOLDER must exist and be empty. Every result is one line "name: outcome".
#include "ProbeOutput.h"

#include <windows.h>
#include <winternl.h>

#include <iostream>
#include <string>

namespace {

using probe::number;
using probe::out;

// The NT information classes and records that XP already has; SetFileInformationByHandle is Vista's.
constexpr int fileBasicInformation = 4;
// NT information class 4 sets times and attributes, and class 13 marks a file for deletion. Both
// are passed straight to NtSetInformationFile.
constexpr int fileDispositionInformation = 13;
// Four 8-byte times followed by the attribute word. Alignment of LARGE_INTEGER pads sizeof to 40.
struct BasicInformation {
    LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime;
    ULONG fileAttributes;
};
// A nonzero deleteFile marks the file for deletion once its last handle closes. Zero clears that
// mark.
struct DispositionInformation {
    BOOLEAN deleteFile;
};
using NtSetInformationFileFunction = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, int);

NTSTATUS setInformation(HANDLE file, void* record, ULONG size, int informationClass)
{
    // The static pointer is looked up in ntdll on the first call and reused by every later call.
    static const auto function = reinterpret_cast<NtSetInformationFileFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
    // The I/O status block is filled by the call but not read. Only the returned NTSTATUS is
    // reported.
    IO_STATUS_BLOCK status{};
    return function(file, &status, record, size, informationClass);
}

NTSTATUS setDeleteDisposition(HANDLE file, bool remove)
{
    // Passing false cancels a pending delete on the same file.
    DispositionInformation record{static_cast<BOOLEAN>(remove)};
    return setInformation(file, &record, sizeof record, fileDispositionInformation);
}

NTSTATUS setAttributes(HANDLE file, ULONG attributes)
{
    BasicInformation record{};  // zero times are left as they are
    // FILE_ATTRIBUTE_NORMAL replaces the attribute word, which drops read-only.
    record.fileAttributes = attributes;
    return setInformation(file, &record, sizeof record, fileBasicInformation);
}

std::string hexStatus(NTSTATUS status)
{
    // Formats the high 16 bits and then the low 16 bits, each through probe::codeUnit, after a 0x
    // prefix.
    return "0x" + probe::codeUnit(static_cast<std::uint32_t>(status) >> 16)
        + probe::codeUnit(static_cast<std::uint32_t>(status) & 0xFFFF);
}

// Reads the thread's last error, so it must run right after the failing call and before any other
// API call.
std::string lastError() { return "error " + number(GetLastError()); }

void makeFile(const std::wstring& path, std::string_view content, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    // CREATE_ALWAYS truncates an existing file, which lets the delete tests recreate a path they
    // used before.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

std::string content(const std::wstring& path)
{
    // Shares read, write and delete so that other open handles do not block the read. A single
    // ReadFile returns at most 64 bytes.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    // Any failure to open is reported as "(missing)".
    if (file == INVALID_HANDLE_VALUE)
        return "(missing)";
    char buffer[64];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// Any failure of the attribute query counts as absent.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The handle a delete goes through: delete access and attribute access, nothing that blocks others, and a
// link is opened as the link.
HANDLE openForDelete(const std::wstring& path, DWORD extraFlags = 0)
{
    // FILE_FLAG_BACKUP_SEMANTICS lets this open a folder, which identities relies on. Callers may
    // add FILE_FLAG_DELETE_ON_CLOSE through extraFlags.
    return CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, shareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | extraFlags, nullptr);
}

std::string identity(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information))
        return "GetFileInformationByHandle failed, " + lastError();
    // The 64-bit file index is high word shifted left 32, OR low word: high 1 and low 5 give
    // 4294967301. Only the low 32 bits of the size are shown.
    return "volume " + number(information.dwVolumeSerialNumber) + " index "
        + number((static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow)
        + " links " + number(information.nNumberOfLinks) + " size " + number(information.nFileSizeLow);
}

void report(std::string_view name, const std::string& outcome)
{
    out(std::string(name) + ": " + outcome + "\n");
}

std::string moveOutcome(const std::wstring& from, const std::wstring& to)
{
    // There is no MOVEFILE_REPLACE_EXISTING, so a move onto an existing file is expected to fail
    // rather than overwrite it.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return "moved";
    return "failed, " + lastError();
}

int moveCase(const std::wstring& folder)
{
    // Final.gau holds "old" and tmp holds "new". Reading Final.gau after the two moves shows
    // whether either move replaced it.
    makeFile(folder + L"\\Final.gau", "old");
    makeFile(folder + L"\\tmp", "new");
    report("onto FINAL.GAU when Final.gau exists", moveOutcome(folder + L"\\tmp", folder + L"\\FINAL.GAU"));
    report("onto Final.gau when Final.gau exists", moveOutcome(folder + L"\\tmp", folder + L"\\Final.gau"));
    report("Final.gau holds", content(folder + L"\\Final.gau"));
    // If an earlier move succeeded, tmp is already gone and this move reports that failure
    // instead.
    report("onto Fresh.gau", moveOutcome(folder + L"\\tmp", folder + L"\\Fresh.gau"));
    return 0;
}

int identities(const std::wstring& folder)
{
    const std::wstring a = folder + L"\\a.gau";
    const std::wstring b = folder + L"\\b.gau";
    makeFile(a, "aaa");
    makeFile(b, "bb");
    const HANDLE first = openForDelete(a);
    // Opened through the upper-case spelling with attribute access only. This lets its identity be
    // compared with the handle opened through a.gau.
    const HANDLE second = CreateFileW((folder + L"\\A.GAU").c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    const HANDLE other = openForDelete(b);
    report("a.gau", identity(first));
    report("A.GAU opened again", identity(second));
    report("b.gau", identity(other));
    report("hard link c.gau to a.gau",
           CreateHardLinkW((folder + L"\\c.gau").c_str(), a.c_str(), nullptr) ? "made" : "failed, " + lastError());
    const HANDLE link = openForDelete(folder + L"\\c.gau");
    report("c.gau", identity(link));
    // This rename can go through while first, second and link stay open only because each of them
    // shares delete.
    report("rename a.gau to d.gau while open", moveOutcome(a, folder + L"\\d.gau"));
    // The handle still refers to the same file, so its identity is compared after the name has
    // changed.
    report("first handle after the rename", identity(first));
    const HANDLE folderHandle = openForDelete(folder);
    report("the folder itself", identity(folderHandle));
    for (const HANDLE handle : {first, second, other, link, folderHandle})
        CloseHandle(handle);
    return 0;
}

std::string existence(const std::wstring& path) { return exists(path) ? "still there" : "gone"; }

void deleteThroughDisposition(const std::wstring& folder)
{
    const std::wstring path = folder + L"\\plain.gau";
    makeFile(path, "x");
    const HANDLE file = openForDelete(path);
    // The handle stays open, so the name can be checked both before and after close.
    report("disposition on a plain file", hexStatus(setDeleteDisposition(file, true)));
    report("  name while the handle is open", existence(path));
    CloseHandle(file);
    report("  after close", existence(path));
}

void deleteReadOnly(const std::wstring& folder)
{
    const std::wstring path = folder + L"\\readonly.gau";
    // The file is created read-only, which is the case where DeleteFileW and the disposition are
    // expected to be refused.
    makeFile(path, "x", FILE_ATTRIBUTE_READONLY);
    report("DeleteFileW on a read-only file", DeleteFileW(path.c_str()) ? "deleted" : "failed, " + lastError());
    const HANDLE file = openForDelete(path);
    report("disposition on a read-only file", hexStatus(setDeleteDisposition(file, true)));
    // openForDelete asks for FILE_WRITE_ATTRIBUTES, which lets the same handle clear read-only
    // before marking again.
    report("  clear read-only through the handle", hexStatus(setAttributes(file, FILE_ATTRIBUTE_NORMAL)));
    report("  disposition again", hexStatus(setDeleteDisposition(file, true)));
    CloseHandle(file);
    report("  after close", existence(path));
}

void deleteOnClose(const std::wstring& folder)
{
    const std::wstring path = folder + L"\\onclose.gau";
    makeFile(path, "x");
    HANDLE file = openForDelete(path, FILE_FLAG_DELETE_ON_CLOSE);
    report("FILE_FLAG_DELETE_ON_CLOSE open", file == INVALID_HANDLE_VALUE ? "failed, " + lastError() : identity(file));
    CloseHandle(file);
    report("  after close", existence(path));

    // CREATE_ALWAYS recreates the path used above, in case the first close removed it.
    makeFile(path, "x");
    file = openForDelete(path, FILE_FLAG_DELETE_ON_CLOSE);
    // Tests whether clearing the disposition cancels a delete requested through
    // FILE_FLAG_DELETE_ON_CLOSE.
    report("FILE_FLAG_DELETE_ON_CLOSE, then disposition FALSE", hexStatus(setDeleteDisposition(file, false)));
    CloseHandle(file);
    report("  after close", existence(path));
}

void deleteWhileOthersOpen(const std::wstring& folder)
{
    const std::wstring path = folder + L"\\shared.gau";
    makeFile(path, "x");
    // The reader shares delete, so the delete handle below can open alongside it.
    const HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE file = openForDelete(path);
    report("disposition while a reader (sharing delete) is open", hexStatus(setDeleteDisposition(file, true)));
    CloseHandle(file);
    report("  after our close, reader still open", existence(path));
    CloseHandle(reader);
    report("  after the reader's close", existence(path));

    makeFile(path, "x");
    // This reader shares read only, so the open for delete access that follows is the case under
    // test.
    const HANDLE locker = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE refused = openForDelete(path);
    report("open for delete while a reader without FILE_SHARE_DELETE is open",
           refused == INVALID_HANDLE_VALUE ? "failed, " + lastError() : "opened");
    if (refused != INVALID_HANDLE_VALUE)
        CloseHandle(refused);
    CloseHandle(locker);
}

void deleteAfterRename(const std::wstring& folder)
{
    const std::wstring path = folder + L"\\moved.gau";
    const std::wstring away = folder + L"\\moved-away.gau";
    makeFile(path, "original");
    // Every delete handle shares delete, so the move below, which opens the file on its own, is
    // not blocked by it.
    const HANDLE file = openForDelete(path);
    const std::string before = identity(file);
    report("rename moved.gau away (another handle) while ours is open", moveOutcome(path, away));
    // The old name now holds a different file with content "newcomer". The disposition that
    // follows shows which of the two files our handle deletes.
    makeFile(path, "newcomer");
    report("  our handle before", before);
    report("  our handle after", identity(file));
    report("  disposition", hexStatus(setDeleteDisposition(file, true)));
    CloseHandle(file);
    report("  moved.gau (the newcomer)", existence(path) + " " + content(path));
    report("  moved-away.gau (the file we opened)", existence(away) + " " + content(away));
}

// A temporary file that the system removes if the program dies, kept after all once it is complete.
void keepPendingTemporary(const std::wstring& folder)
{
    const std::wstring path = folder + L"\\copy.tmp";
    // DELETE access is requested so the handle can set its own disposition. Sharing delete lets
    // the later rename go through.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Marking right after creation means the file is removed if the process dies before the mark
    // is cancelled.
    report("temporary file marked for deletion at once", hexStatus(setDeleteDisposition(file, true)));
    DWORD written = 0;
    report("  write while marked", WriteFile(file, "copy", 4, &written, nullptr) ? "written" : "failed, " + lastError());
    report("  another open while marked",
           [&] {
               const HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
               if (other == INVALID_HANDLE_VALUE)
                   return "failed, " + lastError();
               CloseHandle(other);
               // The explicit std::string gives both returns the same type, as the lambda's
               // deduced return type requires.
               return std::string("opened");
           }());
    report("  cancel the deletion", hexStatus(setDeleteDisposition(file, false)));
    // Flushes the written data before the file is renamed and closed.
    FlushFileBuffers(file);
    report("  rename while still open", moveOutcome(path, folder + L"\\Kept.gau"));
    CloseHandle(file);
    report("  Kept.gau after close", existence(folder + L"\\Kept.gau") + " " + content(folder + L"\\Kept.gau"));
}

int deletes(const std::wstring& folder)
{
    deleteThroughDisposition(folder);
    deleteReadOnly(folder);
    deleteOnClose(folder);
    deleteWhileOthersOpen(folder);
    deleteAfterRename(folder);
    keepPendingTemporary(folder);
    return 0;
}

// Between the open and the disposition, another process can rename or replace FILE while this one
// waits on standard input.
int deleteWait(const std::wstring& path)
{
    const HANDLE file = openForDelete(path);
    if (file == INVALID_HANDLE_VALUE) {
        report("open", lastError());
        return 1;
    }
    report("opened", identity(file));
    std::string line;
    // The end of input also ends the wait.
    std::getline(std::cin, line);
    report("after the wait", identity(file));
    report("disposition", hexStatus(setDeleteDisposition(file, true)));
    CloseHandle(file);
    report("closed", existence(path));
    return 0;
}

int holdTemporary(const std::wstring& path, std::wstring_view how)
{
    // Any argument other than on-close selects the disposition mode.
    const bool onClose = how == L"on-close";
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, onClose ? FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        report("create", lastError());
        return 1;
    }
    if (!onClose)
        report("disposition", hexStatus(setDeleteDisposition(file, true)));
    DWORD written = 0;
    // Seven bytes of data are written so an abandoned file is not empty.
    WriteFile(file, "partial", 7, &written, nullptr);
    report("holding", "waiting to be killed");
    // The loop never returns. Only killing the process ends it, which tests whether the system
    // removes the file.
    for (;;)
        Sleep(1000);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // hold-temp is tested first because it takes four arguments, while every other command takes
    // exactly three.
    if (argc == 4 && std::wstring_view(argv[1]) == L"hold-temp")
        return holdTemporary(probe::unescape(argv[2]), argv[3]);
    if (argc != 3) {
        probe::err("usage: fileops move-case|identity|delete FOLDER | fileops delete-wait FILE\n"
                   "       fileops hold-temp FILE on-close|disposition\n");
        // Exit status 2 marks a usage error, the same code used for an unknown command.
        return 2;
    }
    const std::wstring_view command = argv[1];
    // The FOLDER or FILE argument goes through probe::unescape before any command uses it.
    const std::wstring target = probe::unescape(argv[2]);
    if (command == L"move-case")
        return moveCase(target);
    if (command == L"identity")
        return identities(target);
    if (command == L"delete")
        return deletes(target);
    if (command == L"delete-wait")
        return deleteWait(target);
    probe::err("unknown command\n");
    return 2;
}
