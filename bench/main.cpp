// dialtrim-bench: times the analysis on synthetic installations against the least I/O it needs,
// and through the main window.

#include "BenchOptions.h"
#include "FigurePrinter.h"
#include "PeakMemory.h"
#include "SizeBench.h"
#include "SyntheticInstallation.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// main returns 2 for bad arguments, and 1 when a check failed or anything threw.
enum ExitCode {
    Done = 0,
    WrongResult = 1,
    WrongUsage = 2,
};

void say(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
    // Each line is flushed so that progress shows up before a long layout or measurement starts.
    std::fflush(stdout);
}

InstallationShape shapeNamed(const QString &name)
{
    for (const InstallationShape &shape : InstallationShape::standard()) {
        if (shape.name == name)
            return shape;
    }
    // The std::invalid_argument thrown here reaches the catch in main and ends the run with exit
    // code 1.
    throw std::invalid_argument("no installation size " + name.toStdString());
}

void measure(const SyntheticInstallation &installation, const BenchOptions &options, SizeFigures &figures)
{
    // The measurements run in this fixed order whatever order the options name them in; restore
    // comes after clean and cleanfloor.
    SizeBench bench(installation, options, figures);
    if (options.wants(u"analysis"_s))
        bench.measureAnalysis();
    if (options.wants(u"floor"_s))
        bench.measureFloor();
    if (options.wants(u"window"_s))
        bench.measureWindow();
    if (options.wants(u"report"_s))
        bench.measureReport();
    if (options.wants(u"json"_s))
        bench.measureJson();
    if (options.wants(u"clean"_s))
        bench.measureClean();
    if (options.wants(u"cleanfloor"_s))
        bench.measureCleanFloor();
    if (options.wants(u"restore"_s))
        bench.measureRestore();
}

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says so each time the progress window is shown; it tells nothing here.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only this exact text is dropped; every other message goes on to the handler saved in main.
    if (message == u"This plugin does not support raise()"_s)
        return;
    defaultHandler(type, context, message);
}

SizeFigures benchSize(const InstallationShape &shape, const BenchOptions &options)
{
    SizeFigures figures;
    figures.name = shape.name;
    figures.gaugeFiles = shape.gaugeFiles;
    say(u"\n%1: %2 aircraft folders (%3 x %4), %5 gauge files of which %6 unused; laying out... "_s
            .arg(shape.name)
            .arg(shape.aircraft())
            .arg(shape.groups)
            .arg(shape.aircraftPerGroup)
            .arg(shape.gaugeFiles)
            .arg(shape.unusedGauges));
    // The layout is timed around the constructor only and is reported separately from the measured
    // figures.
    const auto start = std::chrono::steady_clock::now();
    SyntheticInstallation installation(shape, options.parentFolder);
    figures.layOutMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    say(u"%1 s (not timed)\n"_s.arg(figures.layOutMilliseconds / 1000, 0, 'f', 1));
    // With keep set, the layout stays on disk and nothing is measured, so the returned figures
    // hold only the name, the counts and the layout time.
    if (options.keep) {
        installation.keep();
        say(u"  kept: WINEPREFIX=%1, the installation %2 (%3)\n"_s.arg(installation.prefix(), installation.hostFolder(),
                                                                   SyntheticInstallation::windowsFolder()));
        return figures;
    }
    measure(installation, options, figures);
    FigurePrinter::printSize(figures);
    return figures;
}

// Every size is laid out and measured before the summary is printed. One problem in any size makes
// the whole run exit with code 1.
int run(const BenchOptions &options)
{
    std::vector<SizeFigures> all;
    for (const QString &size : options.sizes)
        all.push_back(benchSize(shapeNamed(size), options));
    if (options.keep)
        return Done;
    FigurePrinter::printSummary(all);
    for (const SizeFigures &figures : all) {
        if (!figures.problems.isEmpty())
            return WrongResult;
    }
    return Done;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything else, so that the helper stays small (see runChild).
    if (argc >= 3 && std::strcmp(argv[1], kChildHelperOption) == 0)
        return runChildHelper(argv + 2);
    // The window runs need no display; the progress window is still created, shown and painted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The handler is installed before QApplication exists, so messages raised while the
    // application starts are filtered too.
    defaultHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QString error;
    // arguments() is read after QApplication has taken out the options it handles itself, and
    // mid(1) drops the program name.
    auto options = parseBenchOptions(QApplication::arguments().mid(1), error);
    if (!options) {
        std::fprintf(stderr, "dialtrim-bench: %s\n%s", qPrintable(error), qPrintable(benchUsage()));
        return WrongUsage;
    }
    if (options->help) {
        say(benchUsage());
        return Done;
    }
    // Without a program given on the command line, the path fixed at build time through
    // DIALTRIM_REPORT_PROGRAM is used.
    if (options->reportProgram.isEmpty())
        options->reportProgram = QString::fromUtf8(DIALTRIM_REPORT_PROGRAM);
    // Exceptions from the layout, the shape lookup and the window controls all end here with exit
    // code 1.
    try {
        return run(*options);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "dialtrim-bench: %s\n", failure.what());
        return WrongResult;
    }
}
