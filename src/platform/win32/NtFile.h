#pragma once

#include "UniqueHandle.h"

#include <windows.h>

#include <string_view>

namespace platform::win32 {

// The few native calls that Win32 has no word for on Windows XP (SetFileInformationByHandle and
// opening a file relative to a folder are Vista's or not in Win32 at all). ntdll has had them since
// Windows NT; their results are NTSTATUS values (0 for success).

constexpr long kStatusCannotDelete = long(0xC0000121L);

// Opens the entry `name` of an open folder: the entry that folder holds now under that name,
// wherever the folder has been moved meanwhile. `options` are NtOpenFile's (FILE_OPEN_REPARSE_POINT,
// FILE_NON_DIRECTORY_FILE, ...); I/O through the handle is synchronous. Names compare without regard
// to case, as Win32 paths do.
[[nodiscard]] UniqueHandle openInFolder(HANDLE folder, std::u16string_view name, ACCESS_MASK access, ULONG share,
                                        ULONG options, long &status);

// Marks an open file (opened with DELETE access) to be deleted when its last handle closes, or takes
// the mark back. The file goes with the handle whatever ends the program, a kill included.
[[nodiscard]] long setDeleteOnClose(HANDLE file, bool remove);

// Sets the attribute word of an open file (opened with FILE_WRITE_ATTRIBUTES), its times unchanged:
// the change reaches that very file, never another one the name leads to by then.
[[nodiscard]] long setAttributeWord(HANDLE file, DWORD attributes);

} // namespace platform::win32
