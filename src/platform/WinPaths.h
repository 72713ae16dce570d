#pragma once

#include <string>
#include <string_view>

namespace platform {

// The small rules of Windows paths, each written once.

// Whether a text starts with a drive: a letter A to Z in either case, then a colon ("C:", "c:\FS98").
[[nodiscard]] inline bool startsWithDrive(std::u16string_view path) noexcept
{
    return path.size() >= 2 && path[1] == u':'
           && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// The folder with one backslash at its end; a drive's root ("C:\") has its own already.
[[nodiscard]] inline std::u16string withTrailingBackslash(std::u16string_view folder)
{
    std::u16string path(folder);
    if (!path.ends_with(u'\\'))
        path += u'\\';
    return path;
}

// A drive letter in upper case ('c' -> 'C').
[[nodiscard]] inline char16_t upperDriveLetter(char16_t letter) noexcept
{
    return (letter >= u'a' && letter <= u'z') ? char16_t(letter - (u'a' - u'A')) : letter;
}

// A drive letter in lower case ('C' -> 'c').
[[nodiscard]] inline char16_t lowerDriveLetter(char16_t letter) noexcept
{
    return (letter >= u'A' && letter <= u'Z') ? char16_t(letter + (u'a' - u'A')) : letter;
}

[[nodiscard]] constexpr bool isPathSeparator(char16_t c) noexcept
{
    return c == u'\\' || c == u'/';
}

// Applies a path text's names in order, Windows' way: empty names and "." do nothing, ".." calls
// `up` (which never goes above the root), any other name calls `down`.
template <class Down, class Up>
void applyPathNames(std::u16string_view text, Down &&down, Up &&up)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isPathSeparator(text[i]))
            continue;
        const std::u16string_view name = text.substr(start, i - start);
        start = i + 1;
        if (name.empty() || name == u".")
            continue;
        if (name == u"..")
            up();
        else
            down(name);
    }
}

} // namespace platform
