#pragma once

#include <QString>
#include <QStringList>

namespace report {

struct ReportOptions;

// What --why found out about a gauge name.
struct WhyAnswer
{
    QStringList panelFiles; // the panel files that name the gauge, as Windows paths, in the order read
    // GAUGES holds the gauge and no panel names it: a clean deletes it. Compared as the marking
    // compares, without outer spaces on either side and in any letter case ("Clock .GAU" is Clock).
    bool unused = false;
};

// One analysis of the installation, recording which panel files name which gauge; the panel files
// that name options.why in any letter case. A name with spaces at either end also finds the panel
// files of the name without them, as a gauge file's name is matched. A failure is a
// platform::PlatformError.
[[nodiscard]] WhyAnswer explainGauge(const ReportOptions &options, const QString &prefixFolder);

} // namespace report
