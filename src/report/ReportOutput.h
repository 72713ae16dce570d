#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace GauModule {
class GaugeList;
class PanelReferences;
struct MainFields;
} // namespace GauModule

namespace report {

// {"count": N, "files": [...], "missing": [...], "space": "...", "used": [...], "panels": {...}} on
// one line, in UTF-8, as the program has always written it. "panels" gives for each used name, in
// the order of "used", the panel files that name it.
[[nodiscard]] std::string jsonReport(const GauModule::GaugeList &used, const GauModule::GaugeList &files,
                                     const GauModule::MainFields &fields, std::u16string_view spaceText,
                                     const std::vector<std::u16string> &missing,
                                     const GauModule::PanelReferences &references);

// The entries as Dialtrim's gauge list shows them, one a line, then the space text when there is
// one, then the missing gauges under a heading of their own when there are any. In UTF-8.
[[nodiscard]] std::string textReport(const GauModule::GaugeList &files, std::u16string_view spaceText,
                                     const std::vector<std::u16string> &missing);

} // namespace report
