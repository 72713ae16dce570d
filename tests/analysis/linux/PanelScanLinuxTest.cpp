// The panel scan where only the Linux build can lay the case out: case twins of panel files and of
// the AIRCRAFT folder, links, loops of links, and folders an unprivileged user cannot read.
#include "PanelScanFixture.h"
#include "Unprivileged.h"

#include "analysis/PanelReferences.h"

#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <sys/stat.h>

using namespace panelscan;

// Asked for, the scan says which panel files name each gauge: in the order read, each file once
// however many of its lines name the gauge, whatever their letter case. The names it collects and
// what it shows stay those of a scan that records nothing.
TEST_F(PanelScan, RecordsWhichPanelFilesNameEachGauge)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=Compass,1\r\ngauge01=compass,2\r\ngauge02=Clock,1\r\n"},
                                 {"AIRCRAFT/A/Deep/panel.cfg", "gauge00=COMPASS,1\r\n"},
                                 {"AIRCRAFT/B/PANEL.CFG", "gauge00=Clock,1\r\n//gauge00=Ghost,1\r\n"},
                                 {"AIRCRAFT/B/panel.cfg", "gauge00= clock ,1\r\n"},
                                 {"AIRCRAFT/C/panel.cfg", "[Window00]\r\n"}});
    const std::u16string aircraft = aircraftOf(fixture);
    const Texts plain = scan(fixture);
    const Texts plainEvents = log.events();

    GauModule::GaugeList recorded;
    RecordingLog recordedLog;
    RecordingProgress recordedProgress(recordedLog);
    GauModule::PanelReferences references;
    GauModule::FindUsedGauges(aircraft, recorded, fixture.fs(), recordedProgress, &references);
    EXPECT_EQ(entriesOf(recorded), plain);
    EXPECT_EQ(recordedLog.events(), plainEvents);

    const std::u16string a = aircraft + u"A\\";
    const std::u16string b = aircraft + u"B\\";
    EXPECT_EQ(references.panelFilesNaming(recorded, u"compass"), (Texts{a + u"Deep\\panel.cfg", a + u"panel.cfg"}));
    EXPECT_EQ(references.panelFilesNaming(recorded, u"CLOCK"),
              (Texts{a + u"panel.cfg", b + u"panel.cfg", b + u"PANEL.CFG"}));
    EXPECT_TRUE(references.panelFilesNaming(recorded, u"Ghost").empty());
    EXPECT_TRUE(references.panelFilesNaming(recorded, u" Clock").empty()); // whole names only
    EXPECT_EQ(references.panelFileCount(), 5);
}

// Two files that Windows would see as one: both are read, so neither's references are lost.
TEST_F(PanelScan, EveryCaseVariantOfThePanelFileIsRead)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/PANEL.CFG", "gauge00=Upper,1"}, {"AIRCRAFT/A/panel.cfg", "gauge00=Lower,1"}});
    const Texts found = scan(fixture);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(holds(found, u"Upper"));
    EXPECT_TRUE(holds(found, u"Lower"));
}

// The file is read even where the exact spelling is taken by a folder.
TEST_F(PanelScan, PanelFileBesideAFolderOfTheExactName)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg/panel.cfg", "gauge00=Inner,1"}, {"AIRCRAFT/A/PANEL.CFG", "gauge00=Outer,1"}});
    EXPECT_EQ(scan(fixture), (Texts{u"Inner", u"Outer"}));
}

// An aircraft on a disk that is not mounted: its panels count again once the disk is back.
TEST_F(PanelScan, DanglingLinkStopsTheScanNamingIt)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}});
    const std::u16string aircraft = aircraftOf(fixture);
    fixture.link("/media/nowhere/Learjet", "AIRCRAFT/A/Learjet");
    try {
        (void)scan(fixture);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.windowsPath(), aircraft + u"A\\Learjet");
    }
}

// Two links to the next level at each of many levels: without entering each folder once, the walk
// would take 2^levels steps. Every folder is shown once, and only once.
TEST_F(PanelScan, EachFolderIsScannedOnce)
{
    FixtureInstallation fixture({{"AIRCRAFT/L0/panel.cfg", "gauge00=G0,1"}});
    constexpr int kLevels = 12;
    std::string folder = "AIRCRAFT/L0";
    for (int level = 1; level <= kLevels; ++level) {
        const std::string next = "AIRCRAFT/L" + std::to_string(level);
        fixture.add({{next + "/panel.cfg", "gauge00=G" + std::to_string(level) + ",1"}});
        fixture.link("../L" + std::to_string(level), folder + "/a");
        fixture.link("../L" + std::to_string(level), folder + "/b");
        folder = next;
    }
    EXPECT_EQ(scan(fixture).size(), std::size_t(kLevels + 1));
    const Texts texts = log.only(u"text:");
    EXPECT_EQ(texts.size(), std::size_t(kLevels + 2)); // AIRCRAFT itself and every level
    EXPECT_EQ(std::set<std::u16string>(texts.begin(), texts.end()).size(), texts.size());
}

// A host folder may hold both AIRCRAFT and aircraft: the simulator may fly from either.
TEST_F(PanelScan, EveryCaseTwinOfTheAircraftFolderIsScanned)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=Upper,1"},
                                 {"aircraft/B/panel.cfg", "gauge00=Lower,1"},
                                 {"Aircraft/C/panel.cfg", "gauge00=Mixed,1"}});
    const std::u16string aircraft = aircraftOf(fixture);
    GauModule::FindUsedGaugesOfAircraft(fixture.root(), used, fixture.fs(), progress);
    EXPECT_EQ(entriesOf(used), (Texts{u"Upper", u"Mixed", u"Lower"}));
    EXPECT_EQ(log.only(u"text:").front(), aircraft);
}

TEST_F(PanelScan, CaseTwinsOfTheAircraftFolderWithoutTheExactName)
{
    FixtureInstallation fixture({{"aircraft/B/panel.cfg", "gauge00=Lower,1"}, {"Aircraft/C/panel.cfg", "gauge00=Mixed,1"}});
    fixture.add({{"AIRCRAFT", "a file in the way"}});
    GauModule::FindUsedGaugesOfAircraft(fixture.root(), used, fixture.fs(), progress);
    EXPECT_EQ(entriesOf(used), (Texts{u"Mixed", u"Lower"}));
}

TEST_F(PanelScan, LinkLoopIsNotEnteredAgain)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}, {"AIRCRAFT/A/B/panel.cfg", "gauge00=B,1"}});
    const std::u16string aircraft = aircraftOf(fixture);
    fixture.link("..", "AIRCRAFT/A/B/up");    // B -> A
    fixture.link("../..", "AIRCRAFT/A/B/top"); // B -> AIRCRAFT
    fixture.link(".", "AIRCRAFT/A/self");      // A -> A
    EXPECT_EQ(scan(fixture), (Texts{u"B", u"A"}));
    EXPECT_EQ(log.only(u"text:"), (Texts{aircraft, aircraft + u"A\\", aircraft + u"A\\B\\"}));
}

// A link to a folder outside the branch is no loop, but that folder was scanned already: its names
// are in the list, and it is not shown again.
TEST_F(PanelScan, LinkToASiblingAddsNothingNew)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}, {"AIRCRAFT/B/", {}}});
    const std::u16string aircraft = aircraftOf(fixture);
    fixture.link("../A", "AIRCRAFT/B/toA");
    EXPECT_EQ(scan(fixture), Texts{u"A"});
    EXPECT_EQ(log.only(u"text:"), (Texts{aircraft, aircraft + u"A\\", aircraft + u"B\\"}));
}

// A link to a folder the scan has not met yet is scanned like any folder.
TEST_F(PanelScan, LinkToAFolderElsewhereIsScanned)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/", {}}, {"Elsewhere/Learjet/panel.cfg", "gauge00=Lear,1"}});
    fixture.link("../../Elsewhere/Learjet", "AIRCRAFT/A/Learjet");
    EXPECT_EQ(scan(fixture), Texts{u"Lear"});
}

// Permissions do not stop root: the scan runs as an unprivileged user then.
TEST_F(PanelScan, UnreadableFolderOnDiskStopsTheScan)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}, {"AIRCRAFT/Locked/panel.cfg", "gauge00=L,1"}});
    const std::u16string aircraft = aircraftOf(fixture);
    fixture.tree().openToEveryone();
    fixture.setPermissions("AIRCRAFT/Locked", 0);
    const int outcome = runUnprivileged([&] {
        try {
            (void)scan(fixture);
        } catch (const platform::PlatformError &error) {
            return error.windowsPath().starts_with(aircraft + u"Locked") && error.reason() == u"Permission denied" ? 0 : 2;
        }
        return 1;
    });
    fixture.setPermissions("AIRCRAFT/Locked", S_IRWXU);
    EXPECT_EQ(outcome, 0) << "1: no failure, 2: another failure, -1: could not run as another user";
}

