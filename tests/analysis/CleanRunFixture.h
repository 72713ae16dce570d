#pragma once

#include "FixtureInstallation.h"
#include "Fixtures.h"
#include "RecordingViews.h"

#include "analysis/AnalysisRun.h"
#include "analysis/CleanRun.h"
#include "analysis/GaugeList.h"

#include "platform/FaultSeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

// The clean run ("Clean now!!!") over an installation, recorded: what the tests of CleanRunTest.cpp
// and of its Linux part share.
namespace cleanrun {

namespace Msg = GauModule::Msg;

using Texts = std::vector<std::u16string>;
using Names = std::vector<std::string>;

inline const std::u16string kQuestion = u"msg:Are you sure?|36|Dialtrim";
inline const std::u16string kComplete = u"msg:Operation complete|64|Dialtrim";

// The main window as a recording view that answers the question as told.
class AnsweringMain : public RecordingMain
{
public:
    AnsweringMain(RecordingLog &log, int answer, std::u16string dirPath)
        : RecordingMain(log, std::move(dirPath)), m_answer(answer)
    {
    }
    int msgBox(std::u16string_view prompt, int flags, std::u16string_view title) override
    {
        RecordingMain::msgBox(prompt, flags, title);
        return flags == Msg::YesNoQuestion ? m_answer : Msg::AnswerOk;
    }

private:
    int m_answer;
};

inline Texts entriesOf(const GauModule::GaugeList &list)
{
    return Texts(list.begin(), list.end());
}

inline bool holds(const Texts &texts, std::u16string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Compass is used; Clock (lower-case extension) and Radio (read-only) are not.
class CleanRun : public testing::Test
{
protected:
    CleanRun()
        : fixture({{"AIRCRAFT/Cessna/panel.cfg", "gauge00=compass,1,1\r\n"},
                   {"GAUGES/Compass.GAU", "compass bytes"},
                   {"GAUGES/Clock.gau", "clock bytes"},
                   {"GAUGES/Radio.GAU", std::string(5000, 'r')},
                   {"Backup/", {}}})
    {
        fixture.setPermissions("GAUGES/Radio.GAU", S_IRUSR | S_IRGRP);
    }

    void run(GauModule::Confirmation confirmation = GauModule::Confirmation::Ask)
    {
        log.clear();
        GauModule::runClean(fixture.fs(), main, progress, fields, confirmation);
    }

    [[nodiscard]] Names gauges() const { return filesIn("GAUGES"); }
    [[nodiscard]] Names filesIn(std::string_view folder) const { return fixtures::filesIn(fixture.host(folder)); }
    // The events after the analysis run has taken its progress window down for the last time.
    [[nodiscard]] Texts afterAnalysis() const
    {
        const Texts &events = log.events();
        const auto last = std::find(events.rbegin(), events.rend(), u"mainRefresh");
        return Texts(last.base(), events.end());
    }

    FixtureInstallation fixture;
    RecordingLog log;
    RecordingProgress progress{log};
    AnsweringMain main{log, Msg::AnswerYes, fixture.folder()};
    GauModule::MainFields fields;
};

// Runs `change` once, when the delete pass reaches the first gauge named `gauge`.
inline platform::ScopedFaultHook atFirstDelete(std::u16string gauge, std::function<void()> change)
{
    return platform::ScopedFaultHook([gauge = std::move(gauge), change = std::move(change),
                                      done = false](platform::FileOp op, std::u16string_view path) mutable {
        if (op == platform::FileOp::Delete && !done && path.ends_with(gauge)) {
            done = true;
            change();
        }
        return 0;
    });
}

} // namespace cleanrun
