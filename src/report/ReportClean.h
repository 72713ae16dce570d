#pragma once

#include <string>

namespace report {

class ReportPlace;
struct ReportOptions;

// Dialtrim's "&Clean now!!!" without windows and without its question (--yes answered it): the
// progress texts go to standard error as they come; the run's closing messages are returned, one a
// line. The folders are read through the place's drives. A failure is a platform::PlatformError,
// thrown where the run stopped.
[[nodiscard]] std::u16string cleanInstallation(const ReportOptions &options, const ReportPlace &place);

} // namespace report
