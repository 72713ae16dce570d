#pragma once

#include "TempTree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// Shared pieces of test setup: the registry text Wine keeps, installations laid out from a short
// description, and what a host folder holds afterwards.
namespace fixtures {

// A 32-bit prefix keeps the simulator's key as it is; a 64-bit one keeps 32-bit programs under Wow6432Node.
enum class WineArch { Win32, Win64 };

// A system.reg: the header Wine writes, then `body` as it stands.
[[nodiscard]] QByteArray systemReg(const QByteArray &body, WineArch arch = WineArch::Win32);
// The section line of the key in which the simulator records its folder.
[[nodiscard]] QByteArray fs98Key(WineArch arch = WineArch::Win32);
// A system.reg whose "Path" value records `path`; a null path leaves the key out altogether.
[[nodiscard]] QByteArray registryWithPath(const QString &path, WineArch arch = WineArch::Win32);

// `entries` moved below the folder `root`.
[[nodiscard]] std::vector<TempTree::Entry> under(const QString &root, const std::vector<TempTree::Entry> &entries);

// Gauge files by name, with their bytes.
using Gauges = std::map<QString, QByteArray>;

// An installation below `root`: FLTSIM98.EXE, one aircraft whose AIRCRAFT/Cessna/panel.cfg holds
// `panel`, and `gauges` in GAUGES.
[[nodiscard]] std::vector<TempTree::Entry> installation(const QString &root, const QByteArray &panel,
                                                        const Gauges &gauges);
// A panel that uses Compass and, spelled in another case, CLOCK.
[[nodiscard]] QByteArray cessnaPanel();
// Compass and CLOCK, which cessnaPanel() uses, and Radio and zulu, which it does not (3 Kb together).
[[nodiscard]] Gauges sampleGauges();

// The files in a host folder, hidden and special ones too, sorted by name.
[[nodiscard]] QStringList filesIn(const QString &hostFolder);
// Every name in a host folder as the host's bytes (a name need not be UTF-8), sorted byte by byte.
[[nodiscard]] QList<QByteArray> hostNamesIn(const QString &hostFolder);
// The bytes of a file named by the host's bytes; empty when it cannot be read.
[[nodiscard]] QByteArray readHost(const QByteArray &hostPath);

// Everything below a host folder that a change to a file would show in: each entry's path, type,
// permissions, size, modification and change times, link target and stored attribute word, one
// line each, in a fixed order.
[[nodiscard]] QStringList snapshot(const QString &hostFolder);

// This process's open descriptors that lead to a host folder or to something below it, as the
// paths they lead to: what would keep a disk holding that folder from being unmounted.
[[nodiscard]] QStringList openBelow(const QString &hostFolder);

} // namespace fixtures
