#include "ReportRestore.h"

#include "ReportOptions.h"
#include "ReportTarget.h"

#include "AnalysisRun.h"
#include "RestoreRun.h"
#include "platform/WinFileSystem.h"

namespace report {

void restoreInstallation(const ReportOptions &options, const QString &prefixFolder, GauModule::RestoreLog &log)
{
    ReportTarget target = resolveTarget(options.folder, prefixFolder);
    platform::WinFileSystem fs(std::move(target.drives));
    const QString folder = installationFolder(fs, target, QStringLiteral("restore gauges into"));
    const QString backup = givenFolder(options.restoreFrom, fs, QStringLiteral("restore gauges from"));
    GauModule::restoreGauges(fs, GauModule::folderWithBackslash(folder), backup, log);
}

} // namespace report
