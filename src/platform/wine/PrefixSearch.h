#pragma once

#include <string>
#include <vector>

namespace platform::wine {

// Host paths are the host's bytes.

// The prefix folders that the common Wine front-ends keep below `home`, in the order they are looked
// at: Lutris (~/Games/*), Bottles (~/.local/share/bottles/bottles/*), PlayOnLinux and Phoenicis
// (~/.PlayOnLinux/wineprefix/*), then Steam's Proton (steamapps/compatdata/*/pfx in every Steam
// library). Only existing folders, each once; names starting with a dot are left out, as a shell's
// * leaves them out. Nothing is written.
[[nodiscard]] std::vector<std::string> frontEndPrefixes(const std::string &home);

// Whether the registry of the prefix records the simulator's installation folder.
[[nodiscard]] bool recordsInstallation(const std::string &prefixFolder);

// Of the front-ends' prefixes, those whose registry records the installation folder: the one whose
// system.reg changed last first, ties in the order looked at.
[[nodiscard]] std::vector<std::string> prefixesRecordingInstallation(const std::string &home);

} // namespace platform::wine
