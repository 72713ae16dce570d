#include "ReportRestore.h"

#include "ReportOptions.h"
#include "ReportTarget.h"

#include "AnalysisRun.h"
#include "RestoreRun.h"
#include "platform/WinFileSystem.h"

using namespace Qt::StringLiterals;

namespace report {

void restoreInstallation(const ReportOptions &options, const QString &prefixFolder, GauModule::RestoreLog &log)
{
    ReportTarget target = resolveTarget(options.folder, prefixFolder);
    platform::WinFileSystem fs(std::move(target.drives));
    const QString folder = installationFolder(fs, target, u"restore gauges into"_s);
    const QString backup = givenFolder(options.restoreFrom, fs, u"restore gauges from"_s);
    GauModule::restoreGauges(fs, GauModule::folderWithBackslash(folder), backup, log);
}

} // namespace report
