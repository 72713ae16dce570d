#pragma once

#include <QString>

namespace GauModule {
class GaugeList;
struct MainFields;
} // namespace GauModule

namespace report {

// {"used": [...], "files": [...], "count": N, "space": "..."} on one line.
[[nodiscard]] QString jsonReport(const GauModule::GaugeList &used, const GauModule::GaugeList &files,
                                 const GauModule::MainFields &fields, const QString &spaceText);

// The entries as Dialtrim's gauge list shows them, one a line, then the space text when there is one.
[[nodiscard]] QString textReport(const GauModule::GaugeList &files, const QString &spaceText);

} // namespace report
