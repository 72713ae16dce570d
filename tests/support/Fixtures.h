#pragma once

#include "TempTree.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Shared pieces of test setup: the registry text Wine keeps, installations laid out from a short
// description, and what a host folder holds afterwards.
namespace fixtures {

// A 32-bit prefix keeps the simulator's key as it is; a 64-bit one keeps 32-bit programs under Wow6432Node.
enum class WineArch { Win32, Win64 };

// A system.reg: the header Wine writes, then `body` as it stands.
[[nodiscard]] std::string systemReg(std::string_view body, WineArch arch = WineArch::Win32);
// The section line of the key in which the simulator records its folder.
[[nodiscard]] std::string fs98Key(WineArch arch = WineArch::Win32);
// A system.reg whose "Path" value records `path` (UTF-8).
[[nodiscard]] std::string registryWithPath(std::string_view path, WineArch arch = WineArch::Win32);
// A system.reg without the simulator's key.
[[nodiscard]] std::string registryWithoutPath(WineArch arch = WineArch::Win32);

// `entries` moved below the folder `root`.
[[nodiscard]] std::vector<TempTree::Entry> under(std::string_view root, const std::vector<TempTree::Entry> &entries);

// Gauge files by name, with their bytes.
using Gauges = std::map<std::string, std::string>;

// An installation below `root`: FLTSIM98.EXE, one aircraft whose AIRCRAFT/Cessna/panel.cfg holds
// `panel`, and `gauges` in GAUGES.
[[nodiscard]] std::vector<TempTree::Entry> installation(std::string_view root, std::string_view panel,
                                                        const Gauges &gauges);
// A panel that uses Compass and, spelled in another case, CLOCK.
[[nodiscard]] std::string cessnaPanel();
// Compass and CLOCK, which cessnaPanel() uses, and Radio and zulu, which it does not (3 Kb together).
[[nodiscard]] Gauges sampleGauges();

// The files in a host folder, hidden and special ones too, sorted by name.
[[nodiscard]] std::vector<std::string> filesIn(const std::string &hostFolder);
// Every name in a host folder, folders too, as the host's bytes (a name need not be UTF-8), sorted
// byte by byte. Linux only.
[[nodiscard]] std::vector<std::string> hostNamesIn(const std::string &hostFolder);

// Everything below a host folder that a change to a file would show in: each entry's path, type,
// permissions, size, modification and change times, link target and stored attribute word, one
// line each, in a fixed order. Linux only.
[[nodiscard]] std::vector<std::string> snapshot(const std::string &hostFolder);

// Whether the platform's names are bytes (Linux), so that a test can make names Windows cannot hold:
// not UTF-8, with ? * < > | " : or control characters, or differing only in case.
[[nodiscard]] bool namesAreBytes();

// Whether this Windows program runs under Wine, which makes a file in a folder of tens of thousands
// in time that grows with the folder (it looks for the new name in every letter case): a test that
// lays out such a folder skips there. False on Linux.
[[nodiscard]] bool underWine();

// A host path for std::filesystem: the host's bytes on Linux, UTF-8 on Windows.
[[nodiscard]] std::filesystem::path hostPath(const std::string &path);
// A symbolic link at `hostLinkPath` to `target`, as given. Linux only.
void makeLink(const std::string &target, const std::string &hostLinkPath);

// Sets a variable of this process's environment, which the programs it starts inherit.
void setEnvironment(std::string_view name, std::string_view value);

// What this process holds open in a host folder or below it (descriptors, handles), as the paths
// they lead to: what would keep a disk holding that folder from being unmounted, or the folder from
// being moved. Each platform's test support gives its own body (Linux: /proc/self/fd).
[[nodiscard]] std::vector<std::string> openBelow(const std::string &hostFolder);

} // namespace fixtures
