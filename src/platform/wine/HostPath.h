#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

// Host paths are the host's bytes, '/' between names.

// A path with empty names and "." left out and ".." applied, without a trailing '/' (but "/"
// itself); ".." never climbs above "/".
[[nodiscard]] std::string cleanHostPath(std::string_view path);

// The process's current folder; empty when it cannot be known (it was deleted).
[[nodiscard]] std::string currentHostFolder();

// The user's home folder: HOME, else "/".
[[nodiscard]] std::string homeHostFolder();

// A host path made absolute and clean; a relative one is taken from the process's current folder.
// nullopt for a relative path while the current folder cannot be known (it was deleted): taking it
// from "/" instead would name another folder.
[[nodiscard]] std::optional<std::string> absoluteHostPath(std::string_view path);
// The same, where that case is a failure: a PlatformError with `operation` and the path as given.
[[nodiscard]] std::string requireAbsoluteHostPath(std::string_view path, std::u16string_view operation,
                                                  std::u16string_view shown);

// The path with every link resolved, of something that exists; empty otherwise.
[[nodiscard]] std::string canonicalHostPath(const std::string &path);

// The names in a folder, "." and ".." left out, sorted by their bytes; none when it cannot be read.
[[nodiscard]] std::vector<std::string> hostNamesIn(const std::string &folder);

// Whether the path leads to a folder (links followed).
[[nodiscard]] bool isHostFolder(const std::string &path);

} // namespace platform::wine
