/*
 * Fixture and helpers shared by the gauge inventory tests. listOf and entriesOf convert between
 * plain vectors of names and GauModule::GaugeList. The test class keeps one `files` list that both
 * findGauFiles and mark work on. A test can fill it from the installation's GAUGES folder and then
 * mark the same entries. Progress and main both report into a single RecordingLog, so a test sees
 * their events interleaved in the order they happened.
 */
#pragma once

#include "FixtureInstallation.h"
#include "RecordingViews.h"

#include "analysis/GaugeInventory.h"
#include "analysis/GaugeList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The gauge file inventory of an installation, recorded: what the tests of GaugeInventoryTest.cpp
// and of its Linux part share.
namespace gaugeinventory {

using Texts = std::vector<std::u16string>;

// Fixed prefix of the space text; tests append the amount, such as "3 Kb" or "1 Mb".
inline const std::u16string kFree = u"If you will delete unused gauges, you will free up to ";

// Appends entries in the given order, with no sorting or deduplication here.
inline GauModule::GaugeList listOf(const Texts &entries)
{
    GauModule::GaugeList list;
    for (const std::u16string &entry : entries)
        list.append(entry);
    return list;
}

inline Texts entriesOf(const GauModule::GaugeList &list)
{
    return Texts(list.begin(), list.end());
}

class GaugeInventory : public testing::Test
{
protected:
    // Fills the shared `files` from the installation root and returns its entries, so a later
    // mark() works on what was found.
    Texts findGauFiles(FixtureInstallation &fixture)
    {
        GauModule::FindGauFiles(fixture.root(), files, fixture.fs(), progress);
        return entriesOf(files);
    }
    // Marks `files` in place against the used names and returns the count that MarkUnusedGauges
    // reports.
    std::int16_t mark(FixtureInstallation &fixture, const Texts &usedNames)
    {
        const GauModule::GaugeList used = listOf(usedNames);
        return GauModule::MarkUnusedGauges(fixture.root(), files, used, fixture.fs(), progress, main);
    }

    GauModule::GaugeList files;
    // Declared before progress and main, which take it by reference when they are built; member
    // order keeps it constructed first.
    RecordingLog log;
    RecordingProgress progress{log};
    RecordingMain main{log};
};

} // namespace gaugeinventory
