#pragma once

#include "PeakMemory.h"
#include "Timing.h"

#include <QString>
#include <QStringList>

#include <optional>

// Everything measured on one installation size.
struct SizeFigures
{
    QString name;
    double layOutMilliseconds = 0;
    std::optional<Timing> analysis;
    std::optional<Timing> floor;
    std::optional<Timing> window;
    std::optional<Timing> cleanUpper; // a clean run with a backup, gauges named .GAU
    std::optional<Timing> cleanLower; // the same, gauges named .gau
    std::optional<Timing> cleanFloor;
    std::optional<ChildRun> report;
    long peakAfterAnalysisKb = 0;
    long peakAfterWindowKb = 0;
    QStringList problems; // wrong results; empty when every check held
};
