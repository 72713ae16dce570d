// dialtrim-report: Dialtrim's analysis without windows, for scripts.

#include "ReportClean.h"
#include "ReportOptions.h"
#include "ReportOutput.h"
#include "ReportRestore.h"
#include "ReportTarget.h"
#include "ReportWhy.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeInventory.h"
#include "analysis/PanelReferences.h"
#include "analysis/RestoreRun.h"
#include "install/PrefixChoice.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum ExitCode {
    Done = 0,
    Failed = 1,
    WrongUsage = 2,
    NoPanelNamesIt = 3, // --why: a plain answer, not a failure
};

// Whether all of it reached the stream; errno says why not.
bool write(std::FILE *stream, const QByteArray &bytes)
{
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written;
}

void tell(const QString &message)
{
    write(stderr, (u"dialtrim-report: "_s + message + u'\n').toUtf8());
}

// What a failure says; running out of memory is a failure like any other, not an abort.
QString messageOf(const std::exception &error)
{
    if (const auto *platformError = dynamic_cast<const platform::PlatformError *>(&error))
        return platformError->message();
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return u"Not enough memory"_s;
    return QString::fromLocal8Bit(error.what());
}

// A script must learn that its output is incomplete (disk full, a closed pipe end).
[[nodiscard]] int writeResult(const QByteArray &bytes)
{
    if (write(stdout, bytes))
        return Done;
    tell(platform::PlatformError::fromErrno(u"write"_s, u"standard output"_s, errno).message());
    return Failed;
}

[[nodiscard]] int writeResult(const QString &text)
{
    return writeResult(text.toUtf8());
}

// The output is built whole before anything is written, so a failure leaves standard output empty.
[[nodiscard]] QByteArray analyse(const report::ReportOptions &options, const QString &prefixFolder)
{
    // Only the JSON names the panel files: the text report's scan records nothing more.
    GauModule::PanelReferences references;
    const report::Analysis analysis =
        report::analyseInstallation(options.folder, prefixFolder, options.json ? &references : nullptr);
    const QStringList missing = GauModule::MissingGauges(GauModule::colGauFiles(), GauModule::colGauUsed());
    if (options.json)
        return report::jsonReport(GauModule::colGauUsed(), GauModule::colGauFiles(), analysis.fields, analysis.spaceText,
                                  missing, references);
    return report::textReport(GauModule::colGauFiles(), analysis.spaceText, missing).toUtf8();
}

[[nodiscard]] int why(const report::ReportOptions &options, const QString &prefixFolder)
{
    const report::WhyAnswer answer = report::explainGauge(options, prefixFolder);
    if (!answer.panelFiles.isEmpty())
        return writeResult(answer.panelFiles.join(u'\n') + u'\n');
    tell(u"no panel file names the gauge "_s + options.why
         + (answer.unused ? u": it is unused, and a clean deletes it"_s
                          : u", and GAUGES holds no gauge of that name"_s));
    return NoPanelNamesIt;
}

// What was copied back is printed even when a failure stopped the run: it stays done.
[[nodiscard]] int restore(const report::ReportOptions &options, const QString &prefixFolder)
{
    GauModule::RestoreLog log;
    std::optional<QString> failure;
    try {
        report::restoreInstallation(options, prefixFolder, log);
    } catch (const std::exception &error) {
        failure = messageOf(error);
    }
    for (const GauModule::RestoreLog::Skipped &skipped : log.skipped)
        tell(u"skipped "_s + skipped.name + u": GAUGES holds "_s + skipped.heldAs);
    const int written = log.restored.isEmpty() ? Done : writeResult(log.restored.join(u'\n') + u'\n');
    if (failure) {
        tell(*failure);
        return Failed;
    }
    if (log.backupFiles == 0)
        tell(u"nothing to restore: "_s + options.restoreFrom + u" holds no gauge file"_s);
    return written;
}

[[nodiscard]] int run(const report::ReportOptions &options, const QString &prefixFolder)
{
    try {
        switch (options.mode) {
        case report::Mode::Clean:
            return writeResult(report::cleanInstallation(options, prefixFolder));
        case report::Mode::Restore:
            return restore(options, prefixFolder);
        case report::Mode::Why:
            return why(options, prefixFolder);
        default:
            return writeResult(analyse(options, prefixFolder));
        }
    } catch (const std::exception &error) {
        tell(messageOf(error));
    }
    return Failed;
}

[[nodiscard]] int start(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    const auto parsed = report::parseArguments(QCoreApplication::arguments().mid(1));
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
    const std::optional<install::PrefixChoice> prefix = install::choosePrefixOfThisProcess(options.prefix, tell);
    if (!prefix)
        return WrongUsage;
    return run(options, prefix->folder);
}

} // namespace

int main(int argc, char *argv[])
{
    // A reader that has gone away makes writing fail with EPIPE, which is reported like a full disk,
    // instead of ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return start(argc, argv);
    } catch (const std::bad_alloc &) {
        // Told without building a text: there may be no memory for one.
        std::fputs("dialtrim-report: Not enough memory\n", stderr);
    } catch (const std::exception &error) {
        tell(messageOf(error));
    }
    return Failed;
}
