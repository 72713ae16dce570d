#pragma once

#include "TempTree.h"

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

// Everything below a host folder that a change to a file would show in: each entry's path, type,
// permissions, size, modification and change times, link target and stored attribute word, one
// line each, in a fixed order. Linux only.
[[nodiscard]] std::vector<std::string> snapshot(const std::string &hostFolder);

// Sets a variable of this process's environment, which the programs it starts inherit.
void setEnvironment(std::string_view name, std::string_view value);

} // namespace fixtures
