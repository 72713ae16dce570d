/*
 * Opens the installation, resolves the backup folder through that installation's own file system
 * so both share its drives, and hands them to the restore run.
 */
#include "ReportRestore.h"

#include "ReportOptions.h"
#include "ReportTarget.h"

#include "analysis/RestoreRun.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

namespace report {

void restoreInstallation(const ReportOptions &options, const ReportPlace &place, GauModule::RestoreLog &log)
{
    const OpenInstallation installation = openInstallation(options.folder, place, u"restore gauges into");
    const std::u16string backup = givenFolder(options.restoreFrom, *installation.fs, place, u"restore gauges from");
    // The installation folder goes to the restore run with a backslash at its end.
    GauModule::restoreGauges(*installation.fs, platform::withTrailingBackslash(installation.folder), backup, log);
}

} // namespace report
