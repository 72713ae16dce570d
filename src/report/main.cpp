// dialtrim-report: Dialtrim's analysis without windows, for scripts.

#include "ReportClean.h"
#include "ReportOptions.h"
#include "ReportOutput.h"
#include "ReportPlatform.h"
#include "ReportRestore.h"
#include "ReportTarget.h"
#include "ReportWhy.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeInventory.h"
#include "analysis/PanelReferences.h"
#include "analysis/RestoreRun.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <optional>

namespace {

enum ExitCode {
    Done = 0,
    Failed = 1,
    WrongUsage = 2,
    NoPanelNamesIt = 3, // --why: a plain answer, not a failure
};

// Whether all of it reached the stream; errno says why not.
bool write(std::FILE *stream, std::string_view bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    return std::fflush(stream) == 0 && written;
}

void tell(std::u16string_view message)
{
    std::u16string line = u"dialtrim-report: ";
    line += message;
    line += u'\n';
    write(stderr, platform::toUtf8(line));
}

// A script must learn that its output is incomplete (disk full, a closed pipe end).
[[nodiscard]] int writeResult(std::string_view bytes)
{
    if (write(stdout, bytes))
        return Done;
    tell(platform::PlatformError::fromErrno(u"write", u"standard output", errno).message());
    return Failed;
}

[[nodiscard]] int writeResult(std::u16string_view text)
{
    return writeResult(platform::toUtf8(text));
}

// Each text on a line of its own.
[[nodiscard]] std::u16string lines(const std::vector<std::u16string> &texts)
{
    return platform::joined(texts, u"\n") + u'\n';
}

// The output is built whole before anything is written, so a failure leaves standard output empty.
[[nodiscard]] std::string analyse(const report::ReportOptions &options, const report::ReportPlace &place)
{
    // Only the JSON names the panel files: the text report's scan records nothing more.
    GauModule::PanelReferences references;
    const report::Analysis analysis =
        report::analyseInstallation(options.folder, place, options.json ? &references : nullptr);
    const std::vector<std::u16string> missing =
        GauModule::MissingGauges(GauModule::colGauFiles(), GauModule::colGauUsed());
    if (options.json)
        return report::jsonReport(GauModule::colGauUsed(), GauModule::colGauFiles(), analysis.fields,
                                  analysis.spaceText, missing, references);
    return report::textReport(GauModule::colGauFiles(), analysis.spaceText, missing);
}

[[nodiscard]] int why(const report::ReportOptions &options, const report::ReportPlace &place)
{
    const report::WhyAnswer answer = report::explainGauge(options, place);
    if (!answer.panelFiles.empty())
        return writeResult(lines(answer.panelFiles));
    tell(u"no panel file names the gauge " + options.why
         + (answer.unused ? u": it is unused, and a clean deletes it" : u", and GAUGES holds no gauge of that name"));
    return NoPanelNamesIt;
}

// What was copied back is printed even when a failure stopped the run: it stays done.
[[nodiscard]] int restore(const report::ReportOptions &options, const report::ReportPlace &place)
{
    GauModule::RestoreLog log;
    std::optional<std::u16string> failure;
    try {
        report::restoreInstallation(options, place, log);
    } catch (const std::exception &error) {
        failure = platform::messageOf(error);
    }
    for (const GauModule::RestoreLog::Skipped &skipped : log.skipped)
        tell(u"skipped " + skipped.name + u": GAUGES holds " + skipped.heldAs);
    const int written = log.restored.empty() ? Done : writeResult(lines(log.restored));
    if (failure) {
        tell(*failure);
        return Failed;
    }
    if (log.backupFiles == 0)
        tell(u"nothing to restore: " + options.restoreFrom.text + u" holds no gauge file");
    return written;
}

[[nodiscard]] int run(const report::ReportOptions &options, const report::ReportPlace &place)
{
    try {
        switch (options.mode) {
        case report::Mode::Clean:
            return writeResult(report::cleanInstallation(options, place));
        case report::Mode::Restore:
            return restore(options, place);
        case report::Mode::Why:
            return why(options, place);
        default:
            return writeResult(analyse(options, place));
        }
    } catch (const std::exception &error) {
        tell(platform::messageOf(error));
    }
    return Failed;
}

} // namespace

int main(int argc, char *argv[])
{
    report::prepareStandardStreams();
    const auto parsed = report::parseArguments(report::commandLineArguments(argc, argv));
    if (const auto *usage = std::get_if<report::UsageError>(&parsed)) {
        tell(usage->reason + u'\n' + report::usageLine());
        return WrongUsage;
    }
    const auto &options = std::get<report::ReportOptions>(parsed);
    switch (options.mode) {
    case report::Mode::Help:
        return writeResult(report::helpText());
    case report::Mode::Version:
        return writeResult(report::versionText());
    case report::Mode::Analyse:
    case report::Mode::Clean:
    case report::Mode::Restore:
    case report::Mode::Why:
        break;
    }
    const std::optional<report::ReportPlace> place = report::ReportPlace::choose(options.place, tell);
    if (!place)
        return WrongUsage;
    return run(options, *place);
}
