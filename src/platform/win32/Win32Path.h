#pragma once

#include "platform/PlatformError.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::win32 {

// A Windows path taken apart by the program's own rules, the same as the Wine build's: its drive and
// its names below the drive's root, with ".", ".." and empty names applied (".." never climbs above
// the root). Names are kept exactly as given: Windows would drop a trailing space or dot of a name,
// and the program must reach the entry that a listing showed under that very name.
struct Win32Path
{
    char16_t drive = u'C';
    std::vector<std::u16string> names;

    // The form every Win32 call is given: "\\?\C:\FS98\GAUGES", which Windows takes as it stands
    // (no name changed, no length limit); a root is "\\?\C:\". With `depth`, the first names only.
    [[nodiscard]] std::wstring native() const { return native(names.size()); }
    [[nodiscard]] std::wstring native(std::size_t depth) const;
    // "C:\FS98\GAUGES", a root "C:\".
    [[nodiscard]] std::u16string windows() const;
    // Whether a program can reach it by name at all: no name that Windows' own paths would change
    // or refuse (see isReachableName: a name ending in a dot is one). The Wine build treats such a
    // name as missing, and so does this one, though "\\?\" could reach it: the simulator could not.
    [[nodiscard]] bool reachable() const;
};

// Splits a path: "C:\A\..\B"; "C:name" and "C:" start at the drive's current folder, a path without
// drive at the current drive. Throws for an unknown drive or a network path ("\\server\share").
[[nodiscard]] Win32Path parsePath(std::u16string_view windowsPath, const ErrorContext &context);

// The process's current drive, and a drive's current folder: the process's current folder when it
// lies on that drive, else the drive's root ("D:\").
[[nodiscard]] char16_t currentDrive();
[[nodiscard]] std::u16string currentFolder(char16_t letter);

// Whether Windows has a drive of that letter (upper case).
[[nodiscard]] bool driveExists(char16_t letter);

// Whether Win32 can name the entry at all: no separator, wildcard or character Windows forbids in a
// name. (Wine shows such names of host files; a Win32 program cannot open them.)
[[nodiscard]] bool isWin32Name(std::u16string_view name);

} // namespace platform::win32
