#pragma once

namespace GauModule {
struct RestoreLog;
}

namespace report {

class ReportPlace;
struct ReportOptions;

// --restore: copies the gauge files of the backup folder options.restoreFrom that the installation's
// GAUGES lacks back into it (see GauModule::restoreGauges). The folders are read through the place's
// drives; the backup folder is given as FOLDER is. A failure is a platform::PlatformError, thrown
// where the run stopped; `log` then says what was done before.
void restoreInstallation(const ReportOptions &options, const ReportPlace &place, GauModule::RestoreLog &log);

} // namespace report
