// dialtrim-report: Dialtrim's analysis without windows, for scripts.

#include "ReportClean.h"
#include "ReportOptions.h"
#include "ReportOutput.h"
#include "ReportTarget.h"
#include "ReportViews.h"

#include "AnalysisRun.h"
#include "SilentProgress.h"
#include "install/Installation.h"
#include "install/PrefixChoice.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>

namespace {

enum ExitCode {
    Done = 0,
    Failed = 1,
    WrongUsage = 2,
};

// Whether all of it reached the stream; errno says why not.
bool write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written;
}

void tell(const QString &message)
{
    write(stderr, QStringLiteral("dialtrim-report: ") + message + QLatin1Char('\n'));
}

// A script must learn that its output is incomplete (disk full, a closed pipe end).
[[nodiscard]] int writeResult(const QString &text)
{
    if (write(stdout, text))
        return Done;
    tell(platform::PlatformError::fromErrno(QStringLiteral("write"), QStringLiteral("standard output"), errno).message());
    return Failed;
}

// The output is built whole before anything is written, so a failure leaves standard output empty.
[[nodiscard]] QString analyse(const report::ReportOptions &options, const QString &prefixFolder)
{
    report::ReportTarget target = report::resolveTarget(options.folder, prefixFolder);
    platform::WinFileSystem fs(std::move(target.drives));
    const QString folder = fs.canonicalFolder(target.windowsFolder);
    if (!GauModule::IsFS98Dir(fs, folder))
        throw platform::PlatformError(QStringLiteral("analyse"), folder,
                                      QStringLiteral("Invalid Flight Simulator 98 directory"));

    report::CollectingMain main(folder);
    GauModule::SilentProgress progress;
    GauModule::MainFields fields;
    GauModule::runAnalysis(fs, main, progress, fields);
    if (options.json)
        return report::jsonReport(GauModule::colGauUsed(), GauModule::colGauFiles(), fields, main.spaceText());
    return report::textReport(GauModule::colGauFiles(), main.spaceText());
}

[[nodiscard]] int run(const report::ReportOptions &options, const QString &prefixFolder)
{
    try {
        return writeResult(options.mode == report::Mode::Clean ? report::cleanInstallation(options, prefixFolder)
                                                               : analyse(options, prefixFolder));
    } catch (const platform::PlatformError &error) {
        tell(error.message());
    } catch (const std::exception &error) {
        tell(QString::fromLocal8Bit(error.what()));
    }
    return Failed;
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    const auto parsed = report::parseArguments(QCoreApplication::arguments().mid(1));
    if (const auto *usage = std::get_if<report::UsageError>(&parsed)) {
        tell(usage->reason + QLatin1Char('\n') + report::usageLine());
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
        break;
    }
    install::PrefixChoice prefix;
    try {
        prefix = install::choosePrefix(install::placesOfThisProcess(options.prefix));
    } catch (const platform::PlatformError &error) {
        tell(error.message());
        return WrongUsage;
    }
    for (const QString &note : install::choiceNotes(prefix))
        tell(note);
    return run(options, prefix.folder);
}
