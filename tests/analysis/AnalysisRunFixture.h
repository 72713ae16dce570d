#pragma once

#include "FixtureInstallation.h"
#include "RecordingViews.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GaugeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The analysis run ("&Test") over an installation, recorded: what the tests of AnalysisRunTest.cpp
// and of its Linux part share.
namespace analysisrun {

using Texts = std::vector<std::u16string>;

inline const std::u16string kNothingToRemove =
    u"msg:There aren't gauges to remove...\rAnyway, if you want to recover some disk space, you can delete me. :-)|64|Dialtrim";

inline Texts entriesOf(const GauModule::GaugeList &list)
{
    return Texts(list.begin(), list.end());
}

inline bool holds(const Texts &texts, std::u16string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class AnalysisRun : public testing::Test
{
protected:
    // The main window shows the installation's folder, as the directory list would.
    void run(FixtureInstallation &fixture)
    {
        log.clear();
        main.setDirPath(fixture.folder());
        GauModule::runAnalysis(fixture.fs(), main, progress, fields);
    }

    RecordingLog log;
    RecordingProgress progress{log};
    RecordingMain main{log};
    GauModule::MainFields fields;
};

} // namespace analysisrun
