#pragma once

#include "FixtureInstallation.h"
#include "RecordingViews.h"

#include "analysis/GaugeList.h"
#include "analysis/PanelScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The panel scan of an installation's AIRCRAFT folder, recorded: what the tests of PanelScanTest.cpp
// and of its Linux part share.
namespace panelscan {

using Texts = std::vector<std::u16string>;

// The installation's AIRCRAFT folder, as the scan names it.
inline std::u16string aircraftOf(const FixtureInstallation &fixture)
{
    return fixture.root() + u"AIRCRAFT\\";
}

inline Texts entriesOf(const GauModule::GaugeList &list)
{
    return Texts(list.begin(), list.end());
}

inline bool holds(const Texts &texts, std::u16string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class PanelScan : public testing::Test
{
protected:
    Texts scan(FixtureInstallation &fixture) { return scan(fixture, aircraftOf(fixture)); }
    Texts scan(FixtureInstallation &fixture, const std::u16string &folder)
    {
        GauModule::FindUsedGauges(folder, used, fixture.fs(), progress);
        return entriesOf(used);
    }

    GauModule::GaugeList used;
    RecordingLog log;
    RecordingProgress progress{log};
};

} // namespace panelscan
