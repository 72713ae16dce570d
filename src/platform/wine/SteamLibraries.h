#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

// Host paths are the host's bytes.

// The library folders that Steam's steamapps/libraryfolders.vdf lists: the "path" of each numbered
// entry, or, in the older layout, the numbered entries' own values. Only absolute paths are kept,
// each once, in the file's order. The file is Valve's KeyValues text; anything it does not expect
// (a damaged or truncated file, another root key) ends the reading with what was found before it.
[[nodiscard]] std::vector<std::string> libraryFoldersFromVdf(std::string_view text);

// Steam's libraries below `home`: the Steam roots ~/.steam/steam and ~/.local/share/Steam, then the
// library folders their libraryfolders.vdf lists. Only existing folders, each once (links resolved
// for the comparison), in that order; a root reached twice has its list read once. A
// libraryfolders.vdf is read as an outside file (HostFileReader.h) of at most 4 MiB; one that is
// there but cannot be read (no regular file, too big, a failed read) is passed over, and a line
// saying so is added to `passedOver`.
[[nodiscard]] std::vector<std::string> steamLibraries(const std::string &home, std::vector<std::u16string> &passedOver);

} // namespace platform::wine
