#pragma once

#include <QByteArray>

#include <vector>

// The least I/O an analysis of an installation needs, with plain system calls and no parsing: walk
// the tree below AIRCRAFT reading every panel.cfg whole, list GAUGES and look at every gauge (stat),
// as a listing that must know whether each entry is a hidden file does.
// The result only counts what was done, so that none of it can be left out.
struct FloorWork
{
    long long folders = 0;
    long long panelBytes = 0;
    long long gaugeEntries = 0;
    long long unusedBytes = 0;
};

[[nodiscard]] FloorWork runPosixFloor(const QByteArray &installationFolder, const std::vector<QByteArray> &unusedGauges);

// The least I/O a clean run with a backup needs: each unused gauge copied under a temporary name in
// the backup folder, flushed to disk and renamed into place, the folder flushed once, then every
// unused gauge deleted. Returns the bytes copied.
[[nodiscard]] long long runCleanFloor(const std::vector<QByteArray> &unusedGauges, const QByteArray &backupFolder);
