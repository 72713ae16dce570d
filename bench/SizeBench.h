#pragma once

#include "BenchOptions.h"
#include "SizeFigures.h"

#include <optional>

class SyntheticInstallation;

// Measures one laid-out installation: each figure the options ask for, its result checked against
// what the layout holds.
class SizeBench
{
public:
    SizeBench(const SyntheticInstallation &installation, const BenchOptions &options, SizeFigures &figures);

    void measureAnalysis();
    void measureFloor();
    void measureWindow();
    void measureReport();
    void measureJson();
    void measureRestore();
    void measureClean();
    void measureCleanFloor();

private:
    void check(bool holds, const QString &problem);
    void checkSpaceText(const QString &what, const QString &text);
    [[nodiscard]] Timing timed(const std::function<void()> &work) const;
    // Each run on a fresh layout: `prepare` lays it out untimed, `work` is timed.
    [[nodiscard]] Timing timedFresh(const std::function<void()> &prepare, const std::function<void()> &work) const;
    [[nodiscard]] Timing timeClean(int extensions);
    // dialtrim-report with the arguments before FOLDER, run as its own process `runs` times.
    [[nodiscard]] std::optional<ChildFigures> timeReport(const QString &what, const QStringList &options);

    const SyntheticInstallation &m_installation;
    const BenchOptions &m_options;
    SizeFigures &m_figures;
};
