#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// The small rules of Windows paths, each written once.

// Whether a text starts with a drive: a letter A to Z in either case, then a colon ("C:", "c:\FS98").
[[nodiscard]] inline bool startsWithDrive(QStringView path) noexcept
{
    return path.size() >= 2 && path[1] == u':' && path[0].unicode() < 0x80 && path[0].isLetter();
}

// The folder with one backslash at its end; a drive's root ("C:\") has its own already.
[[nodiscard]] inline QString withTrailingBackslash(const QString &folder)
{
    return folder.endsWith(u'\\') ? folder : folder + u'\\';
}

} // namespace platform
