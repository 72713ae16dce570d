#include "ReportWhy.h"

#include "ReportOptions.h"
#include "ReportTarget.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeInventory.h"
#include "analysis/GaugeList.h"
#include "analysis/PanelLine.h"
#include "analysis/PanelReferences.h"

namespace report {

namespace {

// Whether a clean deletes a gauge of that name. The marking keeps an entry that a panel names
// without its outer spaces, and panel names never have any: so the name stands for the entries
// whose trimmed form equals its own, and the marks say which of them go.
[[nodiscard]] bool isMarkedGauge(const GauModule::GaugeList &files, std::u16string_view name)
{
    const std::u16string key = GauModule::gaugeKey(GauModule::trimSpaces(name));
    for (int i = 1; i <= files.count(); ++i) {
        if (GauModule::isMarked(files, i)
            && GauModule::gaugeKey(GauModule::trimSpaces(GauModule::unmarkedEntry(files, i))) == key)
            return true;
    }
    return false;
}

} // namespace

WhyAnswer explainGauge(const ReportOptions &options, const ReportPlace &place)
{
    GauModule::PanelReferences references;
    analyseInstallation(options.folder, place, &references);

    const GauModule::GaugeList &used = GauModule::colGauUsed();
    WhyAnswer answer;
    answer.panelFiles = references.panelFilesNaming(used, options.why);
    const std::u16string_view trimmed = GauModule::trimSpaces(options.why);
    if (answer.panelFiles.empty() && trimmed != options.why)
        answer.panelFiles = references.panelFilesNaming(used, trimmed);
    answer.unused = answer.panelFiles.empty() && isMarkedGauge(GauModule::colGauFiles(), options.why);
    return answer;
}

} // namespace report
