// dialtrim-report: Dialtrim's analysis without windows, for scripts.

#include "ReportClean.h"
#include "ReportOptions.h"
#include "ReportOutput.h"
#include "ReportTarget.h"
#include "ReportViews.h"

#include "AnalysisRun.h"
#include "SilentProgress.h"
#include "install/Installation.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

enum ExitCode {
    Done = 0,
    Failed = 1,
    WrongUsage = 2,
};

void write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The output is built whole before anything is written, so a failure leaves standard output empty.
[[nodiscard]] QString analyse(const report::ReportOptions &options)
{
    report::ReportTarget target = report::resolveTarget(options.folder, platform::DriveMap::fromEnvironment());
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

[[nodiscard]] int run(const report::ReportOptions &options)
{
    switch (options.mode) {
    case report::Mode::Help:
        write(stdout, report::helpText());
        return Done;
    case report::Mode::Analyse:
    case report::Mode::Clean:
        break;
    }
    try {
        write(stdout, options.mode == report::Mode::Clean ? report::cleanInstallation(options) : analyse(options));
        return Done;
    } catch (const platform::PlatformError &error) {
        write(stderr, QStringLiteral("dialtrim-report: ") + error.message() + QLatin1Char('\n'));
    } catch (const std::exception &error) {
        write(stderr, QStringLiteral("dialtrim-report: ") + QString::fromLocal8Bit(error.what()) + QLatin1Char('\n'));
    }
    return Failed;
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    const auto parsed = report::parseArguments(QCoreApplication::arguments().mid(1));
    if (const auto *usage = std::get_if<report::UsageError>(&parsed)) {
        write(stderr, QStringLiteral("dialtrim-report: ") + usage->reason + QLatin1Char('\n') + report::usageLine() +
                          QLatin1Char('\n'));
        return WrongUsage;
    }
    return run(std::get<report::ReportOptions>(parsed));
}
