#pragma once

#include <QtGlobal>

namespace platform {

// What makes a host folder the same folder whatever path reaches it: its device and inode.
// Two paths through links that end at one folder have equal identities.
struct FolderIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    [[nodiscard]] bool operator==(const FolderIdentity &) const = default;
};

} // namespace platform
