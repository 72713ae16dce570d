#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace install {

// The library folders that Steam's steamapps/libraryfolders.vdf lists: the "path" of each numbered
// entry, or, in the older layout, the numbered entries' own values. Only absolute paths are kept,
// each once, in the file's order. The file is Valve's KeyValues text; anything it does not expect
// (a damaged or truncated file, another root key) ends the reading with what was found before it.
[[nodiscard]] QStringList libraryFoldersFromVdf(const QByteArray &text);

// Steam's libraries below `home`: the Steam roots ~/.steam/steam and ~/.local/share/Steam, then the
// library folders their libraryfolders.vdf lists. Only existing folders, each once (links resolved
// for the comparison), in that order. A libraryfolders.vdf is read as an outside file
// (platform/HostFileReader.h) of at most 4 MiB; one that is there but cannot be read (no regular
// file, too big, a failed read) is passed over, and a line saying so is added to `passedOver`.
[[nodiscard]] QStringList steamLibraries(const QString &home, QStringList &passedOver);

} // namespace install
