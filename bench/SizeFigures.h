#pragma once

#include "PeakMemory.h"
#include "Timing.h"

#include <QString>
#include <QStringList>

#include <optional>

// A program run as its own process, several times: its times, its highest peak memory and what it
// wrote.
struct ChildFigures
{
    Timing timing;
    long peakKilobytes = 0;
    long long outputBytes = 0;
};

// Everything measured on one installation size.
struct SizeFigures
{
    QString name;
    int gaugeFiles = 0;
    double layOutMilliseconds = 0;
    std::optional<Timing> analysis;
    std::optional<Timing> floor;
    std::optional<Timing> window;
    std::optional<Timing> cleanUpper; // a clean run with a backup, gauges named .GAU
    std::optional<Timing> cleanLower; // the same, gauges named .gau
    std::optional<Timing> cleanFloor;
    std::optional<Timing> restore;    // putting back what a clean with a backup removed
    std::optional<ChildFigures> report; // dialtrim-report FOLDER
    std::optional<ChildFigures> json;   // dialtrim-report --json FOLDER
    long peakAfterAnalysisKb = 0;
    long peakAfterWindowKb = 0;
    QStringList problems; // wrong results; empty when every check held
};
