#pragma once

#include <QString>

#include <vector>

// The size of a synthetic installation: aircraft folders in two levels (groups of aircraft), one
// panel file per aircraft, and the gauge files of GAUGES, some of which no panel names.
struct InstallationShape
{
    QString name;
    int groups = 0;
    int aircraftPerGroup = 0;
    int gaugeFiles = 0;
    int unusedGauges = 0;
    int gaugeLinesPerPanel = 40;
    int otherLinesPerPanel = 20;

    [[nodiscard]] int aircraft() const { return groups * aircraftPerGroup; }
    [[nodiscard]] int usedGauges() const { return gaugeFiles - unusedGauges; }

    // S, M and L, smallest first.
    [[nodiscard]] static std::vector<InstallationShape> standard();
};
