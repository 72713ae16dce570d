#include "FigurePrinter.h"

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace FigurePrinter {

namespace {

constexpr double kFloorTarget = 1.5;
constexpr double kWindowTarget = 1.3;
constexpr double kReportPeakTargetMb = 100;
constexpr double kCleanTarget = 1.5;

void print(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
    std::fflush(stdout);
}

QString number(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

double megabytes(long kilobytes)
{
    return double(kilobytes) / 1024.0;
}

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

QString timingLine(const char *label, const std::optional<Timing> &timing)
{
    if (!timing)
        return {};
    return u"  %1 median %2 ms  (fastest %3, slowest %4, %5 runs)\n"_s
        .arg(QString::fromLatin1(label).leftJustified(10), number(timing->median()).rightJustified(9),
             number(timing->fastest()), number(timing->slowest()))
        .arg(timing->runs.size());
}

QString medianText(const std::optional<Timing> &timing)
{
    return timing ? number(timing->median()) : u"-"_s;
}

QString verdict(bool holds)
{
    return holds ? u"holds"_s : u"MISSED"_s;
}

void printTargets(const SizeFigures &large, const SizeFigures *medium)
{
    print(u"\nTargets on %1 (warm cache):\n"_s.arg(large.name));
    if (const auto r = ratio(large.analysis, large.floor))
        print(u"  analysis <= %1 x floor:      %2  (%3)\n"_s.arg(number(kFloorTarget), ratioText(r), verdict(*r <= kFloorTarget)));
    if (const auto r = ratio(large.window, large.analysis))
        print(u"  window <= %1 x analysis:     %2  (%3)\n"_s.arg(number(kWindowTarget), ratioText(r), verdict(*r <= kWindowTarget)));
    if (large.report) {
        const double peak = megabytes(large.report->peakKilobytes);
        print(u"  dialtrim-report < %1 MB:    %2 MB  (%3)\n"_s.arg(number(kReportPeakTargetMb, 0), number(peak), verdict(peak < kReportPeakTargetMb)));
    }
    for (const auto &[label, clean] : {std::pair{".GAU", &large.cleanUpper}, std::pair{".gau", &large.cleanLower}}) {
        if (!*clean || !large.floor || !large.cleanFloor)
            continue;
        const double both = large.floor->median() + large.cleanFloor->median();
        const double r = (*clean)->median() / both;
        print(u"  clean (%1) <= %2 x (floor + clean floor):  %3  (%4)\n"_s
                  .arg(QString::fromLatin1(label), number(kCleanTarget), number(r, 2), verdict(r <= kCleanTarget)));
    }
    if (medium) {
        if (const auto r = ratio(large.cleanUpper, medium->cleanUpper))
            print(u"  %1 to %2 growth, clean .GAU:  x%3 (linear: as the unused gauges grow)\n"_s.arg(medium->name, large.name, ratioText(r)));
        if (const auto r = ratio(large.cleanLower, medium->cleanLower))
            print(u"  %1 to %2 growth, clean .gau:  x%3\n"_s.arg(medium->name, large.name, ratioText(r)));
        if (const auto r = ratio(large.cleanFloor, medium->cleanFloor))
            print(u"  %1 to %2 growth, clean floor: x%3\n"_s.arg(medium->name, large.name, ratioText(r)));
        if (const auto r = ratio(large.analysis, medium->analysis))
            print(u"  %1 to %2 growth, analysis:    x%3 (about 10 is linear)\n"_s.arg(medium->name, large.name, ratioText(r)));
        if (const auto r = ratio(large.window, medium->window))
            print(u"  %1 to %2 growth, window:      x%3\n"_s.arg(medium->name, large.name, ratioText(r)));
        if (const auto r = ratio(large.floor, medium->floor))
            print(u"  %1 to %2 growth, floor:       x%3\n"_s.arg(medium->name, large.name, ratioText(r)));
    }
}

} // namespace

void printSize(const SizeFigures &figures)
{
    QString text = timingLine("analysis", figures.analysis) + timingLine("floor", figures.floor) +
                   timingLine("window", figures.window) + timingLine("clean .GAU", figures.cleanUpper) +
                   timingLine("clean .gau", figures.cleanLower) + timingLine("cleanfloor", figures.cleanFloor);
    if (const auto r = ratio(figures.analysis, figures.floor))
        text += u"  analysis / floor    %1\n"_s.arg(ratioText(r));
    if (const auto r = ratio(figures.window, figures.analysis))
        text += u"  window / analysis   %1\n"_s.arg(ratioText(r));
    if (figures.peakAfterAnalysisKb > 0 || figures.peakAfterWindowKb > 0)
        text += u"  peak memory of this program so far: %1 MB after the analysis, %2 MB after the window runs\n"_s
                    .arg(number(megabytes(figures.peakAfterAnalysisKb)), number(megabytes(figures.peakAfterWindowKb)));
    if (figures.report)
        text += u"  dialtrim-report: peak %1 MB, %2 ms, exit %3\n"_s
                    .arg(number(megabytes(figures.report->peakKilobytes)), number(figures.report->milliseconds))
                    .arg(figures.report->exitStatus);
    for (const QString &problem : figures.problems)
        text += u"  WRONG RESULT: "_s + problem + u'\n';
    print(text);
}

void printSummary(const std::vector<SizeFigures> &all)
{
    print(u"\nsize   floor ms  analysis ms  window ms  analysis/floor  window/analysis  report peak MB"
                         "  clean .GAU ms  clean .gau ms  clean floor ms\n"_s);
    for (const SizeFigures &figures : all) {
        const QString peak = figures.report ? number(megabytes(figures.report->peakKilobytes)) : u"-"_s;
        print(u"%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n"_s
                  .arg(figures.name.leftJustified(4), medianText(figures.floor).rightJustified(9),
                       medianText(figures.analysis).rightJustified(12), medianText(figures.window).rightJustified(10),
                       ratioText(ratio(figures.analysis, figures.floor)).rightJustified(15),
                       ratioText(ratio(figures.window, figures.analysis)).rightJustified(16), peak.rightJustified(15),
                       medianText(figures.cleanUpper).rightJustified(14), medianText(figures.cleanLower).rightJustified(14))
                  .arg(medianText(figures.cleanFloor).rightJustified(15)));
    }
    if (!all.empty())
        printTargets(all.back(), all.size() >= 2 ? &all[all.size() - 2] : nullptr);
}

} // namespace FigurePrinter
