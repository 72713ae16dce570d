#pragma once

#include <QByteArray>

#include <vector>

// The least I/O an analysis of an installation needs, with plain system calls and no parsing: walk
// the tree below AIRCRAFT reading every panel.cfg whole, list GAUGES, and stat the unused gauges.
// The result only counts what was done, so that none of it can be left out.
struct FloorWork
{
    long long folders = 0;
    long long panelBytes = 0;
    long long gaugeEntries = 0;
    long long unusedBytes = 0;
};

[[nodiscard]] FloorWork runPosixFloor(const QByteArray &installationFolder, const std::vector<QByteArray> &unusedGauges);
