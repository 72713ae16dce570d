#pragma once

#include <QString>

#include <QtGlobal>

namespace platform {

class WinFileSystem;

// What makes a host folder the same folder whatever path reaches it: its device and inode.
// Two paths through links that end at one folder have equal identities.
struct FolderIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    [[nodiscard]] bool operator==(const FolderIdentity &) const = default;
};

// The identity of a Windows folder (links followed). Throws PlatformError ("read attributes of")
// when it does not resolve to a folder.
[[nodiscard]] FolderIdentity folderIdentity(const WinFileSystem &fs, const QString &windowsFolder);

} // namespace platform
