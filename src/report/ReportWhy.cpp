#include "ReportWhy.h"

#include "ReportOptions.h"
#include "ReportTarget.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeInventory.h"
#include "analysis/GaugeList.h"
#include "analysis/PanelLine.h"
#include "analysis/PanelReferences.h"

using namespace Qt::StringLiterals;

namespace report {

namespace {

// Whether a clean deletes a gauge of that name. The marking keeps an entry that a panel names
// without its outer spaces, and panel names never have any: so the name stands for the entries
// whose trimmed form equals its own, and the marks say which of them go.
[[nodiscard]] bool isMarkedGauge(const GauModule::GaugeList &files, const QString &name)
{
    const QString key = GauModule::gaugeKey(GauModule::trimSpaces(name));
    for (int i = 1; i <= files.count(); ++i) {
        if (GauModule::isMarked(files, i)
            && GauModule::gaugeKey(GauModule::trimSpaces(GauModule::unmarkedEntry(files, i))) == key)
            return true;
    }
    return false;
}

} // namespace

WhyAnswer explainGauge(const ReportOptions &options, const QString &prefixFolder)
{
    GauModule::PanelReferences references;
    analyseInstallation(options.folder, prefixFolder, &references);

    WhyAnswer answer;
    answer.panelFiles = references.panelFilesNaming(options.why);
    const QString trimmed = GauModule::trimSpaces(options.why);
    if (answer.panelFiles.isEmpty() && trimmed != options.why)
        answer.panelFiles = references.panelFilesNaming(trimmed);
    answer.unused = answer.panelFiles.isEmpty() && isMarkedGauge(GauModule::colGauFiles(), options.why);
    return answer;
}

} // namespace report
