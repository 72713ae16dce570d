/*
 * Turns Windows path texts into Win32Path values and back. parsePath takes the drive from the text
 * or from the process's current folder, starts a path that has no leading separator at that
 * drive's current folder, and then applies each name. native and windows render the result, with
 * or without the "\\?\" prefix. The current folder comes from GetCurrentDirectoryW, and the drives
 * that exist come from GetLogicalDrives.
 */
#include "Win32Path.h"

#include "WideText.h"

#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <windows.h>

#include <algorithm>

namespace platform::win32 {

namespace {

void applyNames(std::vector<std::u16string> &names, std::u16string_view text)
{
    applyPathNames(
        text, [&](std::u16string_view name) { names.emplace_back(name); },
        [&] {
            // A ".." at the root finds no name to remove, so it is ignored there and a path never
            // climbs above its drive.
            if (!names.empty())
                names.pop_back();
        });
}

std::u16string processFolder()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetCurrentDirectoryW(DWORD(buffer.size()), buffer.data());
        // A failed call gives the empty text, which currentDrive and currentFolder treat as a
        // folder on no drive.
        if (length == 0)
            return {};
        // On success the call returns the length without the NUL. When the buffer is too small it
        // returns the size it needs, NUL included: 301 for a 300-character folder with a 260
        // buffer. The next pass then fits, since 300 < 301.
        if (length < buffer.size()) {
            buffer.resize(length);
            return fromWide(buffer);
        }
        buffer.resize(length);
    }
}

} // namespace

std::wstring Win32Path::native(std::size_t depth) const
{
    std::wstring path = L"\\\\?\\";
    // A depth of 0 gives just the root "\\?\C:\". A depth of 1 of C:\FS98\GAUGES gives
    // "\\?\C:\FS98".
    path += wchar_t(drive);
    path += L":\\";
    for (std::size_t i = 0; i < depth && i < names.size(); ++i) {
        if (i > 0)
            path += L'\\';
        path += wide(names[i]);
    }
    return path;
}

std::u16string Win32Path::windows() const
{
    std::u16string path{drive, u':', u'\\'};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            path += u'\\';
        path += names[i];
    }
    return path;
}

bool Win32Path::reachable() const
{
    return std::all_of(names.begin(), names.end(), [](const std::u16string &name) { return isReachableName(name); });
}

Win32Path parsePath(std::u16string_view windowsPath, const ErrorContext &context)
{
    Win32Path path;
    std::u16string_view rest = windowsPath;
    if (startsWithDrive(windowsPath)) {
        path.drive = upperDriveLetter(windowsPath[0]);
        rest = rest.substr(2);
    } else {
        // A path starting with two separators is a network or device path, which has no drive to
        // resolve against.
        if (windowsPath.size() >= 2 && isPathSeparator(windowsPath[0]) && isPathSeparator(windowsPath[1]))
            context.fail(u"Invalid name");
        path.drive = currentDrive();
    }
    if (!driveExists(path.drive))
        context.fail(u"No such drive");
    if (rest.empty() || !isPathSeparator(rest[0]))
        applyNames(path.names, std::u16string_view(currentFolder(path.drive)).substr(2));
    applyNames(path.names, rest);
    return path;
}

char16_t currentDrive()
{
    const std::u16string folder = processFolder();
    return startsWithDrive(folder) ? upperDriveLetter(folder[0]) : u'C';
}

std::u16string currentFolder(char16_t letter)
{
    letter = upperDriveLetter(letter);
    std::u16string folder = processFolder();
    if (!startsWithDrive(folder) || upperDriveLetter(folder[0]) != letter)
        return std::u16string{letter, u':', u'\\'};
    // Puts the upper-case letter in, so the result names the drive that was asked for even when
    // the process's folder used a lower-case one.
    folder[0] = letter;
    return folder;
}

bool driveExists(char16_t letter)
{
    if (letter < u'A' || letter > u'Z')
        return false;
    // Bit 0 is A, so D tests bit 3.
    return (::GetLogicalDrives() >> (letter - u'A')) & 1;
}

bool isWin32Name(std::u16string_view name)
{
    return !name.empty() && hasNoForbiddenCharacter(name);
}

} // namespace platform::win32
