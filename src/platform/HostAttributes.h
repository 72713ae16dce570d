#pragma once

#include "UniqueFd.h"

#include <QByteArray>
#include <QStringView>

#include <optional>

#include <sys/stat.h>

namespace platform {

// The attribute word as Wine gives it for a file reached by name (Attr bits): folder 16, anything
// else 32; read-only when no write permission bit is set at all; hidden and system from the stored
// word (user.DOSATTRIB), and hidden for any name starting with ".". `followed` is the stat of what
// the entry leads to, links followed.
[[nodiscard]] int attributeWord(const struct stat &followed, std::optional<int> storedBits, QStringView name);
// A dangling link, or what is neither file nor folder.
inline constexpr int kSystemEntryWord = 32 | 4;

// The entry `hostName` of the folder `folderFd` held by an O_PATH descriptor, a link itself and not
// its target, and its stat; invalid with errno set when it cannot be opened. What is checked through
// it and then changed through it is one file, whatever the name leads to meanwhile.
[[nodiscard]] UniqueFd openEntry(int folderFd, const QByteArray &hostName, struct stat &st);

// Sets the word of the file held by `entry` (from openEntry; `before` is its stat): read-only clears
// every write bit, otherwise the owner may write; hidden and system are stored in user.DOSATTRIB.
// `after` receives the file's stat from just after the change. Returns 0 or an errno value. Not for
// a link: the caller leaves a link, and its target, as they are.
[[nodiscard]] int setFileAttributes(int entry, const struct stat &before, int attributes, struct stat &after);

} // namespace platform
