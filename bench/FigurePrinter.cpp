/*
 * Formats the measured figures as plain text on standard output. printSize prints one SizeFigures
 * as soon as it is measured. printSummary prints one table row per size, then calls printTargets.
 * printTargets compares the last size in the list against fixed ratio and memory targets and shows
 * the per-gauge growth across all sizes. A figure that was not measured is an empty optional: its
 * timing line is left out, its table cell shows "-", and its target line is skipped.
 */
#include "FigurePrinter.h"

#include <cstdio>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace FigurePrinter {

namespace {

// Upper bounds on ratios of medians; a ratio at or below its target holds.
constexpr double kFloorTarget = 1.5;
constexpr double kReportTarget = 1.5; // the goal is 1.2
constexpr double kJsonTarget = 2.0;
constexpr double kWindowTarget = 1.3;
// Strict bound: a child's peak must be below it to hold.
constexpr double kReportPeakTargetMb = 100;
constexpr double kCleanTarget = 1.5;

// Flushes after every piece, so each block appears as its size finishes even when standard output
// is a file or a pipe.
void print(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
    std::fflush(stdout);
}

QString number(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

// Peaks arrive in kilobytes and 1024 of them make one MB here, while childLine divides output
// bytes by 1e6.
double megabytes(long kilobytes)
{
    return double(kilobytes) / 1024.0;
}

// nullopt when either timing is missing or the divisor's median is not positive, so there is never
// a division by zero. For example, medians of 30 and 20 give 1.5.
std::optional<double> ratio(const std::optional<Timing> &a, const std::optional<Timing> &b)
{
    if (!a || !b || b->median() <= 0)
        return std::nullopt;
    return a->median() / b->median();
}

QString ratioText(const std::optional<double> &value)
{
    return value ? number(*value, 2) : u"-"_s;
}

// Returns empty text for a missing timing, so printSize can join every line with +. The run count
// is an integer, so it goes in through a second arg call.
QString timingLine(const char *label, const std::optional<Timing> &timing)
{
    if (!timing)
        return {};
    return u"  %1 median %2 ms  (fastest %3, slowest %4, %5 runs)\n"_s
        .arg(QString::fromLatin1(label).leftJustified(10), number(timing->median()).rightJustified(9),
             number(timing->fastest()), number(timing->slowest()))
        .arg(timing->runs.size());
}

std::optional<Timing> timingOf(const std::optional<ChildFigures> &child)
{
    return child ? std::optional<Timing>(child->timing) : std::nullopt;
}

// Adds a second line with the child's peak in MB and its output in millions of bytes, to two
// decimals.
QString childLine(const char *label, const std::optional<ChildFigures> &child)
{
    if (!child)
        return {};
    return timingLine(label, child->timing)
           + u"             peak %1 MB, %2 MB written\n"_s.arg(number(megabytes(child->peakKilobytes)),
                                                              number(double(child->outputBytes) / 1e6, 2));
}

QString medianText(const std::optional<Timing> &timing)
{
    return timing ? number(timing->median()) : u"-"_s;
}

QString verdict(bool holds)
{
    return holds ? u"holds"_s : u"MISSED"_s;
}

// Prints nothing when the ratio is missing. A ratio of 1.43 against 1.5 reads "1.43 (holds)".
void printRatioTarget(const char *what, const std::optional<double> &r, double target)
{
    if (r)
        print(u"  %1 <= %2:  %3  (%4)\n"_s.arg(QString::fromLatin1(what).leftJustified(34), number(target, 1),
                                                ratioText(r), verdict(*r <= target)));
}

void printPeakTarget(const char *what, const std::optional<ChildFigures> &child)
{
    if (!child)
        return;
    const double peak = megabytes(child->peakKilobytes);
    print(u"  %1 < %2 MB:  %3 MB  (%4)\n"_s.arg(QString::fromLatin1(what).leftJustified(31), number(kReportPeakTargetMb, 0),
                                                number(peak), verdict(peak < kReportPeakTargetMb)));
}

// Milliseconds per 1000 gauge files at each size: linear growth keeps it about level.
void printGrowth(const char *what, const std::vector<SizeFigures> &all,
                 const std::function<std::optional<Timing>(const SizeFigures &)> &figure)
{
    QString line;
    for (const SizeFigures &figures : all) {
        const std::optional<Timing> timing = figure(figures);
        // One size without the figure, or with no gauge files, drops the whole line instead of
        // printing a partial one.
        if (!timing || figures.gaugeFiles <= 0)
            return;
        // Example: a median of 120 ms over 20000 gauge files gives 120 * 1000 / 20000 = 6.00.
        line += u"  %1 %2"_s.arg(figures.name, number(timing->median() * 1000 / figures.gaugeFiles, 2));
    }
    print(u"  %1 ms per 1000 gauge files:%2\n"_s.arg(QString::fromLatin1(what).leftJustified(10), line));
}

void printTargets(const std::vector<SizeFigures> &all)
{
    // Only the last size is held against the targets; all must not be empty, which printSummary
    // ensures.
    const SizeFigures &large = all.back();
    print(u"\nTargets on %1 (warm cache, medians, same run):\n"_s.arg(large.name));
    printRatioTarget("dialtrim-report / floor (goal 1.2)", ratio(timingOf(large.report), large.floor), kReportTarget);
    printRatioTarget("dialtrim-report --json / floor", ratio(timingOf(large.json), large.floor), kJsonTarget);
    printPeakTarget("dialtrim-report peak", large.report);
    printPeakTarget("dialtrim-report --json peak", large.json);
    // Divides each clean median by the sum of the floor and clean floor medians, so all three must
    // be present. For example, 300 ms against 100 + 150 gives 1.20.
    for (const auto &[label, clean] : {std::pair{"clean .GAU / (floor + clean floor)", &large.cleanUpper},
                                       std::pair{"clean .gau / (floor + clean floor)", &large.cleanLower}}) {
        if (*clean && large.floor && large.cleanFloor)
            printRatioTarget(label, (*clean)->median() / (large.floor->median() + large.cleanFloor->median()), kCleanTarget);
    }
    print(u"\nAlso measured:\n"_s);
    printRatioTarget("analysis in the program / floor", ratio(large.analysis, large.floor), kFloorTarget);
    printRatioTarget("window / analysis", ratio(large.window, large.analysis), kWindowTarget);
    // Growth needs at least two sizes to compare.
    if (all.size() < 2)
        return;
    print(u"\nGrowth (linear: about level from size to size):\n"_s);
    printGrowth("floor", all, [](const SizeFigures &f) { return f.floor; });
    printGrowth("analysis", all, [](const SizeFigures &f) { return f.analysis; });
    printGrowth("report", all, [](const SizeFigures &f) { return timingOf(f.report); });
    printGrowth("json", all, [](const SizeFigures &f) { return timingOf(f.json); });
    // Only the .GAU clean is followed across sizes.
    printGrowth("clean .GAU", all, [](const SizeFigures &f) { return f.cleanUpper; });
    printGrowth("cleanfloor", all, [](const SizeFigures &f) { return f.cleanFloor; });
    printGrowth("restore", all, [](const SizeFigures &f) { return f.restore; });
}

} // namespace

// Builds the whole block first and prints it in one call, so blocks of different sizes do not
// interleave.
void printSize(const SizeFigures &figures)
{
    QString text = timingLine("analysis", figures.analysis) + timingLine("floor", figures.floor) +
                   timingLine("window", figures.window) + childLine("report", figures.report) +
                   childLine("json", figures.json) + timingLine("clean .GAU", figures.cleanUpper) +
                   timingLine("clean .gau", figures.cleanLower) + timingLine("cleanfloor", figures.cleanFloor) +
                   timingLine("restore", figures.restore);
    // Each ratio line appears only when both of its timings were measured.
    if (const auto r = ratio(timingOf(figures.report), figures.floor))
        text += u"  report / floor      %1\n"_s.arg(ratioText(r));
    if (const auto r = ratio(timingOf(figures.json), figures.floor))
        text += u"  json / floor        %1\n"_s.arg(ratioText(r));
    if (const auto r = ratio(figures.analysis, figures.floor))
        text += u"  analysis / floor    %1\n"_s.arg(ratioText(r));
    if (const auto r = ratio(figures.window, figures.analysis))
        text += u"  window / analysis   %1\n"_s.arg(ratioText(r));
    // Both peaks belong to this process and only grow over the run, so a later size shows at least
    // the earlier values. Both are printed when either was taken.
    if (figures.peakAfterAnalysisKb > 0 || figures.peakAfterWindowKb > 0)
        text += u"  peak memory of this program so far: %1 MB after the analysis, %2 MB after the window runs\n"_s
                    .arg(number(megabytes(figures.peakAfterAnalysisKb)), number(megabytes(figures.peakAfterWindowKb)));
    for (const QString &problem : figures.problems)
        text += u"  WRONG RESULT: "_s + problem + u'\n';
    print(text);
}

// Each row cell is right-justified to the width of its column heading so the columns line up. A
// row is built in two parts: nine cells, then the last three.
void printSummary(const std::vector<SizeFigures> &all)
{
    print(u"\nsize   floor ms  report ms  json ms  report/floor  json/floor  json peak MB  analysis ms  window ms"
          "  clean .GAU ms  clean floor ms  restore ms\n"_s);
    for (const SizeFigures &figures : all) {
        // The json peak column shows "-" when json was not measured.
        const QString peak = figures.json ? number(megabytes(figures.json->peakKilobytes)) : u"-"_s;
        print(u"%1 %2 %3 %4 %5 %6 %7 %8 %9 "_s
                  .arg(figures.name.leftJustified(4), medianText(figures.floor).rightJustified(9),
                       medianText(timingOf(figures.report)).rightJustified(10), medianText(timingOf(figures.json)).rightJustified(8),
                       ratioText(ratio(timingOf(figures.report), figures.floor)).rightJustified(13),
                       ratioText(ratio(timingOf(figures.json), figures.floor)).rightJustified(11), peak.rightJustified(12),
                       medianText(figures.analysis).rightJustified(12), medianText(figures.window).rightJustified(10))
              + u"%1 %2 %3\n"_s.arg(medianText(figures.cleanUpper).rightJustified(14),
                                     medianText(figures.cleanFloor).rightJustified(15),
                                     medianText(figures.restore).rightJustified(11)));
    }
    // Guards printTargets, which reads all.back().
    if (!all.empty())
        printTargets(all);
}

} // namespace FigurePrinter
