#pragma once

#include <QString>
#include <QStringList>

namespace install {

// The prefix folders that the common Wine front-ends keep below `home`, in the order they are looked
// at: Lutris (~/Games/*), Bottles (~/.local/share/bottles/bottles/*), PlayOnLinux and Phoenicis
// (~/.PlayOnLinux/wineprefix/*), then Steam's Proton (steamapps/compatdata/*/pfx in every Steam
// library). Only existing folders, each once; names starting with a dot are left out, as a shell's
// * leaves them out. Nothing is written. What could not be read on the way (a Steam library list)
// is passed over, with a line saying so added to `passedOver`.
[[nodiscard]] QStringList frontEndPrefixes(const QString &home, QStringList &passedOver);

// Whether the registry of the prefix records the simulator's installation folder. Throws
// platform::PlatformError when its system.reg is there but cannot be read.
[[nodiscard]] bool recordsInstallation(const QString &prefixFolder);

// Of the front-ends' prefixes, those whose registry records the installation folder: the one whose
// system.reg changed last first, ties in the order looked at. A prefix whose registry cannot be
// read is passed over, with a line saying so added to `passedOver`.
[[nodiscard]] QStringList prefixesRecordingInstallation(const QString &home, QStringList &passedOver);

// The line that tells of a prefix passed over because its registry cannot be read.
[[nodiscard]] QString passedOverNote(const QString &prefixFolder, const QString &failure);

} // namespace install
