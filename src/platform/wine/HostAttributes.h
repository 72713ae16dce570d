#pragma once

#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace platform::wine {

// The attribute word as Wine gives it for a file reached by name (Attr bits): folder 16, anything
// else 32; read-only when no write permission bit is set at all; hidden and system from the stored
// word (user.DOSATTRIB), and hidden for any name starting with ".". `followed` is the stat of what
// the entry leads to, links followed.
[[nodiscard]] int attributeWord(const struct stat &followed, std::optional<int> storedBits, std::u16string_view name);
// A dangling link, or what is neither file nor folder.
inline constexpr int kSystemEntryWord = 32 | 4;

// Sets the word of the entry `hostName` of the folder `folderFd`: read-only clears every write bit,
// otherwise the owner may write; hidden and system are stored in user.DOSATTRIB. A link is left as
// it is, and so is its target. `before` receives the entry's stat from just before the change and
// `after` from just after it (both unset for a link). Returns 0 or an errno value.
[[nodiscard]] int setEntryAttributes(int folderFd, const char *hostName, int attributes, struct stat &before,
                                     struct stat &after);

} // namespace platform::wine
