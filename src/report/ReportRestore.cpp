#include "ReportRestore.h"

#include "ReportOptions.h"
#include "ReportTarget.h"

#include "analysis/AnalysisRun.h"
#include "analysis/RestoreRun.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

using namespace Qt::StringLiterals;

namespace report {

void restoreInstallation(const ReportOptions &options, const QString &prefixFolder, GauModule::RestoreLog &log)
{
    const OpenInstallation installation = openInstallation(options.folder, prefixFolder, u"restore gauges into"_s);
    const QString backup = givenFolder(options.restoreFrom, *installation.fs, u"restore gauges from"_s);
    GauModule::restoreGauges(*installation.fs, platform::withTrailingBackslash(installation.folder), backup, log);
}

} // namespace report
