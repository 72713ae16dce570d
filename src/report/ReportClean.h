#pragma once

#include <QString>

namespace report {

struct ReportOptions;

// Dialtrim's "&Clean now!!!" without windows and without its question (--yes answered it): the
// progress texts go to standard error as they come; the run's closing messages are returned, one a
// line. The folders are read through the drives of the Wine prefix. A failure is a
// platform::PlatformError, thrown where the run stopped.
[[nodiscard]] QString cleanInstallation(const ReportOptions &options, const QString &prefixFolder);

} // namespace report
