#pragma once

#include <cstdint>

namespace platform {

// What makes a folder the same folder whatever path reaches it: its device and inode (on Windows its
// volume serial number and file index). Two paths through links that end at one folder have equal
// identities.
struct FolderIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    [[nodiscard]] bool operator==(const FolderIdentity &) const = default;
};

} // namespace platform
