#include "ReportWhy.h"

#include "ReportOptions.h"
#include "ReportTarget.h"
#include "ReportViews.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeInventory.h"
#include "analysis/GaugeList.h"
#include "analysis/PanelLine.h"
#include "analysis/PanelReferences.h"
#include "analysis/SilentProgress.h"
#include "platform/WinFileSystem.h"

using namespace Qt::StringLiterals;

namespace report {

namespace {

[[nodiscard]] bool isInstalled(const GauModule::GaugeList &files, const QString &name)
{
    const QString key = GauModule::gaugeKey(name);
    for (int i = 1; i <= files.count(); ++i) {
        if (GauModule::gaugeKey(GauModule::unmarkedEntry(files, i)) == key)
            return true;
    }
    return false;
}

} // namespace

WhyAnswer explainGauge(const ReportOptions &options, const QString &prefixFolder)
{
    const OpenInstallation installation = openInstallation(options.folder, prefixFolder, u"analyse"_s);
    platform::WinFileSystem &fs = *installation.fs;
    CollectingMain main(installation.folder);
    GauModule::SilentProgress progress;
    GauModule::MainFields fields;
    GauModule::PanelReferences references;
    GauModule::runAnalysis(fs, main, progress, fields, &references);

    WhyAnswer answer;
    answer.panelFiles = references.panelFilesNaming(options.why);
    const QString trimmed = GauModule::trimSpaces(options.why);
    if (answer.panelFiles.isEmpty() && trimmed != options.why)
        answer.panelFiles = references.panelFilesNaming(trimmed);
    answer.unused = answer.panelFiles.isEmpty() && isInstalled(GauModule::colGauFiles(), options.why);
    return answer;
}

} // namespace report
