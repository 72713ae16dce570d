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

[[nodiscard]] bool isInstalled(const GauModule::GaugeList &files, std::u16string_view name)
{
    const std::u16string key = GauModule::gaugeKey(name);
    for (int i = 1; i <= files.count(); ++i) {
        if (GauModule::gaugeKey(GauModule::unmarkedEntry(files, i)) == key)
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
    answer.unused = answer.panelFiles.empty() && isInstalled(GauModule::colGauFiles(), options.why);
    return answer;
}

} // namespace report
