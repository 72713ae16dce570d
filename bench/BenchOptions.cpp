/*
 * Turns the dialtrim-bench command line into BenchOptions and supplies its usage text.
 * parseBenchOptions starts from the defaults of BenchOptions and walks the arguments from left to
 * right. Every option except --help and --keep takes the next argument as its value. The first bad
 * option or value stops parsing, with a reason in error. The default sizes and figures also serve
 * as the lists of accepted names.
 */
#include "BenchOptions.h"

using namespace Qt::StringLiterals;

namespace {

// Stores the number only when text is a whole number of at least least; on failure count keeps its
// old value. For example "0" fails with least 1 (as --runs uses) but sets count to 0 with least 0
// (as --warm-ups uses).
bool setCount(const QString &text, int least, int &count)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < least)
        return false;
    count = value;
    return true;
}

// True when every value is in known and there is at least one; repeats pass. An empty option value
// splits into one empty string, which is not known, so it fails, as does "S,,M".
bool onlyKnown(const QStringList &values, const QStringList &known)
{
    for (const QString &value : values) {
        if (!known.contains(value))
            return false;
    }
    return !values.isEmpty();
}

} // namespace

std::optional<BenchOptions> parseBenchOptions(const QStringList &arguments, QString &error)
{
    BenchOptions options;
    // Copied before any option replaces options.sizes or options.figures, so a later --sizes is
    // still checked against all three names.
    const QStringList allSizes = options.sizes;
    const QStringList allFigures = options.figures;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments[i];
        // Returns at once, so nothing after --help is read, not even a bad option.
        if (option == u"--help"_s) {
            options.help = true;
            return options;
        }
        if (option == u"--keep"_s) {
            options.keep = true;
            continue;
        }
        // Every option left needs a value, so an unknown last argument also ends up here; the
        // message covers both cases.
        if (i + 1 >= arguments.size()) {
            error = u"unknown option or missing value: "_s + option;
            return std::nullopt;
        }
        // Consumes the value, so the loop goes on after it; a value that begins with -- is still
        // taken as a value.
        const QString value = arguments[++i];
        bool ok = true;
        if (option == u"--sizes"_s) {
            // Case is folded before checking, so "m,l" gives M and L; the list replaces the
            // default and keeps its order and any repeats.
            options.sizes = value.toUpper().split(u',');
            ok = onlyKnown(options.sizes, allSizes);
        } else if (option == u"--figures"_s) {
            options.figures = value.toLower().split(u',');
            ok = onlyKnown(options.figures, allFigures);
        } else if (option == u"--runs"_s) {
            ok = setCount(value, 1, options.runs);
        } else if (option == u"--warm-ups"_s) {
            ok = setCount(value, 0, options.warmUps);
        } else if (option == u"--dir"_s) {
            // --dir and --report accept any text; whether the folder or program exists is not
            // checked here.
            options.parentFolder = value;
        } else if (option == u"--report"_s) {
            options.reportProgram = value;
        } else {
            ok = false;
        }
        if (!ok) {
            error = u"bad option: "_s + option + u' ' + value;
            return std::nullopt;
        }
    }
    // Checked after the loop, so --keep and --dir may come in either order.
    if (options.keep && options.parentFolder.isEmpty()) {
        error = u"--keep needs --dir FOLDER"_s;
        return std::nullopt;
    }
    return options;
}

QString benchUsage()
{
    // The aircraft and gauge counts given here match InstallationShape::standard, and the figure
    // names match the defaults of BenchOptions.
    return u"usage: dialtrim-bench [--sizes S,M,L]\n"
        "                      [--figures analysis,floor,window,report,json,clean,cleanfloor,restore]\n"
        "                      [--runs N] [--warm-ups N] [--dir FOLDER] [--report PROGRAM]\n"
        "       dialtrim-bench --keep --dir FOLDER [--sizes S,M,L]\n"
        "\n"
        "Lays out synthetic installations (S: 50 aircraft, 500 gauges; M: 500 aircraft, 5000 gauges;\n"
        "L: 5000 aircraft in two levels, 20000 gauges of which 5000 unused) in FOLDER (default: the\n"
        "temporary folder), then times, with a warm cache, the median of N runs (default 5) after the\n"
        "warm-up runs (default 1):\n"
        "  analysis  the analysis without windows\n"
        "  floor     the same reading done with plain system calls, no parsing\n"
        "  window    \"&Test\" clicked in the main window, progress window shown (offscreen)\n"
        "  report    dialtrim-report FOLDER run as its own process, its output written to a file: its\n"
        "            time and peak memory\n"
        "  json      the same with --json\n"
        "  clean     the clean run with a backup folder, once with gauges named .GAU and once .gau,\n"
        "            each run on a fresh layout (laying out is not timed)\n"
        "  cleanfloor  the same copies (flushed, renamed into place) and deletions with plain calls\n"
        "  restore   putting back every gauge a clean with a backup removed, each run on a fresh layout\n"
        "            cleaned beforehand (neither is timed)\n"
        "It checks every result and exits with 1 when one is wrong. With --keep it only lays the\n"
        "installations out in FOLDER and leaves them there, for measuring by hand.\n"_s;
}
