#include "FixtureInstallation.h"
#include "RecordingViews.h"
#include "Unprivileged.h"

#include "analysis/GaugeList.h"
#include "analysis/PanelReferences.h"
#include "analysis/PanelScan.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

using Texts = std::vector<std::u16string>;

const std::u16string kAircraft = FixtureInstallation::root + u"AIRCRAFT\\";

Texts entriesOf(const GauModule::GaugeList &list)
{
    return Texts(list.begin(), list.end());
}

bool holds(const Texts &texts, std::u16string_view text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class PanelScan : public testing::Test
{
protected:
    Texts scan(FixtureInstallation &fixture, const std::u16string &folder = kAircraft)
    {
        GauModule::FindUsedGauges(folder, used, fixture.fs(), progress);
        return entriesOf(used);
    }

    GauModule::GaugeList used;
    RecordingLog log;
    RecordingProgress progress{log};
};

} // namespace

TEST_F(PanelScan, DeeperPanelsComeFirstAndSiblingsInListingOrder)
{
    FixtureInstallation fixture({{"AIRCRAFT/panel.cfg", "gauge00=Root,1\r\n"},
                                 {"AIRCRAFT/b/panel.cfg", "gauge00=B,1\r\ngauge01=shared,1\r\n"},
                                 {"AIRCRAFT/A/panel.cfg", "gauge00=A,1\r\ngauge01=shared,1\r\n"},
                                 {"AIRCRAFT/A/Deep/panel.cfg", "gauge00=Deep,1\r\ngauge01=SHARED,1\r\n"},
                                 {"AIRCRAFT/A/NoPanel/Deeper/panel.cfg", "gauge00=Deeper,1\r\n"},
                                 {"AIRCRAFT/A/readme.txt", "gauge00=NotAPanel,1\r\n"}});

    EXPECT_EQ(scan(fixture), (Texts{u"Deep", u"SHARED", u"Deeper", u"A", u"B", u"Root"}));
    EXPECT_EQ(log.only(u"text:"), (Texts{kAircraft, kAircraft + u"A\\", kAircraft + u"A\\Deep\\",
                                         kAircraft + u"A\\NoPanel\\", kAircraft + u"A\\NoPanel\\Deeper\\",
                                         kAircraft + u"b\\"}));
    // Every folder: load and show, then its text and a repaint.
    EXPECT_EQ(Texts(log.events().begin(), log.events().begin() + 4),
              (Texts{u"load", u"show", u"text:" + kAircraft, u"refresh"}));
    EXPECT_EQ(log.only(u"load").size(), 6u);
    EXPECT_EQ(log.only(u"show").size(), 6u);
    EXPECT_TRUE(log.only(u"hide").empty());
    EXPECT_TRUE(log.only(u"unload").empty());
}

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
    const Texts plain = scan(fixture);
    const Texts plainEvents = log.events();

    GauModule::GaugeList recorded;
    RecordingLog recordedLog;
    RecordingProgress recordedProgress(recordedLog);
    GauModule::PanelReferences references;
    GauModule::FindUsedGauges(kAircraft, recorded, fixture.fs(), recordedProgress, &references);
    EXPECT_EQ(entriesOf(recorded), plain);
    EXPECT_EQ(recordedLog.events(), plainEvents);

    const std::u16string a = kAircraft + u"A\\";
    const std::u16string b = kAircraft + u"B\\";
    EXPECT_EQ(references.panelFilesNaming(recorded, u"compass"), (Texts{a + u"Deep\\panel.cfg", a + u"panel.cfg"}));
    EXPECT_EQ(references.panelFilesNaming(recorded, u"CLOCK"),
              (Texts{a + u"panel.cfg", b + u"panel.cfg", b + u"PANEL.CFG"}));
    EXPECT_TRUE(references.panelFilesNaming(recorded, u"Ghost").empty());
    EXPECT_TRUE(references.panelFilesNaming(recorded, u" Clock").empty()); // whole names only
    EXPECT_EQ(references.panelFileCount(), 5);
}

TEST_F(PanelScan, MissingRootShowsTheWindowAndFindsNothing)
{
    FixtureInstallation fixture;
    EXPECT_TRUE(scan(fixture).empty());
    EXPECT_EQ(log.events(), (Texts{u"load", u"show"}));
}

TEST_F(PanelScan, PanelFileNameCaseDoesNotMatter)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/PANEL.CFG", "gauge00=Upper,1"}, {"AIRCRAFT/B/Panel.cfg", "gauge00=Mixed,1"}});
    EXPECT_EQ(scan(fixture), (Texts{u"Upper", u"Mixed"}));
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

struct ContentCase
{
    const char *name;
    std::string bytes;
    Texts expected;
};

void PrintTo(const ContentCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelScanContent : public testing::TestWithParam<ContentCase>
{
};

TEST_P(PanelScanContent, ReadsEveryLine)
{
    FixtureInstallation fixture({{"AIRCRAFT/Cessna/panel.cfg", GetParam().bytes}});
    GauModule::GaugeList used;
    RecordingLog log;
    RecordingProgress progress(log);
    GauModule::FindUsedGauges(kAircraft, used, fixture.fs(), progress);
    EXPECT_EQ(Texts(used.begin(), used.end()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelScanContent,
    testing::Values(
        ContentCase{"CrLf", "[Window00]\r\ngauge00=A,1\r\ngauge01=B,1\r\n", {u"A", u"B"}},
        ContentCase{"LfOnly", "gauge00=A,1\ngauge01=B,1\n", {u"A", u"B"}},
        ContentCase{"CrOnly", "gauge00=A,1\rgauge01=B,1\r", {u"A", u"B"}},
        ContentCase{"LastLineWithoutTerminator", "gauge00=A,1\r\ngauge01=B,1", {u"A", u"B"}},
        ContentCase{"Empty", "", {}},
        ContentCase{"OnlyTerminators", "\r\n\r\n\n", {}},
        ContentCase{"EmptyNameOnce", "gauge00=,1\r\ngauge01= ,2\r\n", {u""}},
        ContentCase{"FirstLetterCaseKept", "gauge00=alt_main,1\r\ngauge01=ALT_MAIN,1\r\n", {u"alt_main"}},
        ContentCase{"Utf8", "gauge00=D\xc3\xa9j\xc3\xa0,1\r\n", {u"D\u00e9j\u00e0"}},
        ContentCase{"Utf8WithBom", "\xef\xbb\xbfgauge00=Compass,1\r\n", {u"Compass"}},
        ContentCase{"Windows1252", "gauge00=D\xe9j\xe0,1\r\n", {u"D\u00e9j\u00e0"}},
        ContentCase{"BinaryAndNuls", "\x00\x01\x02\r\ngauge00=Bin\x00" "ary,1\r\n\xff\xfe\r\ngauge01=\x81\x9d,1"s,
                    {u"Bin\0ary"s, u"\u0081\u009d"}}),
    [](const testing::TestParamInfo<ContentCase> &info) { return std::string(info.param.name); });

TEST_F(PanelScan, FiftyMegabyteSingleLine)
{
    const std::string line = "'" + std::string(50 * 1024 * 1024, 'x') + "gauge00=Big, 1";
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", line}});
    EXPECT_EQ(scan(fixture), Texts{u"Big"});
}

// An aircraft folder of every kind of name that Wine lists: those it enters are scanned like any
// other, hidden and system ones too; one it cannot enter stops the scan, naming it, since the
// panels in it would otherwise be lost without a word.
struct AircraftNameCase
{
    const char *name;
    std::string hostName;
    std::string storedWord; // user.DOSATTRIB of the folder; empty: none
    std::u16string listed;  // as the scan names it; empty: it is scanned
};

void PrintTo(const AircraftNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class AircraftNames : public testing::TestWithParam<AircraftNameCase>
{
};

TEST_P(AircraftNames, AreScannedOrStopTheScan)
{
    const AircraftNameCase &c = GetParam();
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}});
    fixture.add({{"AIRCRAFT/" + c.hostName + "/", {}}, {"AIRCRAFT/" + c.hostName + "/panel.cfg", "gauge00=Odd,1"}});
    if (!c.storedWord.empty() && !fixture.storeAttributes("AIRCRAFT/" + c.hostName, c.storedWord))
        GTEST_SKIP() << "the file system refuses extended attributes";
    GauModule::GaugeList used;
    RecordingLog log;
    RecordingProgress progress(log);
    if (c.listed.empty()) {
        GauModule::FindUsedGauges(kAircraft, used, fixture.fs(), progress);
        EXPECT_TRUE(used.contains(u"Odd"));
        EXPECT_TRUE(used.contains(u"A"));
        return;
    }
    try {
        GauModule::FindUsedGauges(kAircraft, used, fixture.fs(), progress);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.windowsPath(), kAircraft + c.listed + u"\\");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AircraftNames,
    testing::Values(AircraftNameCase{"Colon", "Cessna: 172", {}, {}},
                    AircraftNameCase{"NotUtf8", "D\xFCsseldorf", {}, {}},
                    AircraftNameCase{"TrailingSpaces", "Cessna  ", {}, {}},
                    AircraftNameCase{"DotName", ".hidden", {}, {}},
                    AircraftNameCase{"StoredHidden", "Hidden", "0x2", {}},
                    AircraftNameCase{"StoredSystem", "System", "0x4", {}},
                    AircraftNameCase{"DotNameStoredPlain", ".shown", "0x0", {}},
                    AircraftNameCase{"Less", "a<b", {}, u"a<b"},
                    AircraftNameCase{"Question", "Who?", {}, u"Who?"},
                    AircraftNameCase{"ControlCharacter", "tab\tname", {}, u"tab\tname"},
                    AircraftNameCase{"FinalDot", "Ends.", {}, u"Ends."}),
    [](const testing::TestParamInfo<AircraftNameCase> &info) { return std::string(info.param.name); });

TEST_F(PanelScan, HiddenAndSystemPanelFilesAreRead)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=Hidden,1"}, {"AIRCRAFT/B/PANEL.CFG", "gauge00=System,1"}});
    if (!fixture.storeAttributes("AIRCRAFT/A/panel.cfg", "0x2") || !fixture.storeAttributes("AIRCRAFT/B/PANEL.CFG", "0x4"))
        GTEST_SKIP() << "the file system refuses extended attributes";
    EXPECT_EQ(scan(fixture), (Texts{u"Hidden", u"System"}));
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
    fixture.link("/media/nowhere/Learjet", "AIRCRAFT/A/Learjet");
    try {
        (void)scan(fixture);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.windowsPath(), kAircraft + u"A\\Learjet");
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
    GauModule::FindUsedGaugesOfAircraft(FixtureInstallation::root, used, fixture.fs(), progress);
    EXPECT_EQ(entriesOf(used), (Texts{u"Upper", u"Mixed", u"Lower"}));
    EXPECT_EQ(log.only(u"text:").front(), kAircraft);
}

TEST_F(PanelScan, CaseTwinsOfTheAircraftFolderWithoutTheExactName)
{
    FixtureInstallation fixture({{"aircraft/B/panel.cfg", "gauge00=Lower,1"}, {"Aircraft/C/panel.cfg", "gauge00=Mixed,1"}});
    fixture.add({{"AIRCRAFT", "a file in the way"}});
    GauModule::FindUsedGaugesOfAircraft(FixtureInstallation::root, used, fixture.fs(), progress);
    EXPECT_EQ(entriesOf(used), (Texts{u"Mixed", u"Lower"}));
}

TEST_F(PanelScan, ReadOnlyFolderIsScanned)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}});
    fixture.setPermissions("AIRCRAFT/A", S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH);
    EXPECT_EQ(scan(fixture), Texts{u"A"});
    fixture.setPermissions("AIRCRAFT/A", S_IRWXU);
}

TEST_F(PanelScan, LinkLoopIsNotEnteredAgain)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}, {"AIRCRAFT/A/B/panel.cfg", "gauge00=B,1"}});
    fixture.link("..", "AIRCRAFT/A/B/up");    // B -> A
    fixture.link("../..", "AIRCRAFT/A/B/top"); // B -> AIRCRAFT
    fixture.link(".", "AIRCRAFT/A/self");      // A -> A
    EXPECT_EQ(scan(fixture), (Texts{u"B", u"A"}));
    EXPECT_EQ(log.only(u"text:"), (Texts{kAircraft, kAircraft + u"A\\", kAircraft + u"A\\B\\"}));
}

// A link to a folder outside the branch is no loop, but that folder was scanned already: its names
// are in the list, and it is not shown again.
TEST_F(PanelScan, LinkToASiblingAddsNothingNew)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}, {"AIRCRAFT/B/", {}}});
    fixture.link("../A", "AIRCRAFT/B/toA");
    EXPECT_EQ(scan(fixture), Texts{u"A"});
    EXPECT_EQ(log.only(u"text:"), (Texts{kAircraft, kAircraft + u"A\\", kAircraft + u"B\\"}));
}

// A link to a folder the scan has not met yet is scanned like any folder.
TEST_F(PanelScan, LinkToAFolderElsewhereIsScanned)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/", {}}, {"Elsewhere/Learjet/panel.cfg", "gauge00=Lear,1"}});
    fixture.link("../../Elsewhere/Learjet", "AIRCRAFT/A/Learjet");
    EXPECT_EQ(scan(fixture), Texts{u"Lear"});
}

TEST_F(PanelScan, FolderThatCannotBeListedStopsTheScan)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}, {"AIRCRAFT/Locked/panel.cfg", "gauge00=L,1"}});
    platform::ScopedFaultHook hook([](platform::FileOp op, std::u16string_view path) {
        return op == platform::FileOp::List && path.find(u"Locked") != std::u16string_view::npos ? EACCES : 0;
    });
    try {
        (void)scan(fixture);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_TRUE(error.windowsPath().starts_with(kAircraft + u"Locked")) << error.what();
    }
}

// Permissions do not stop root: the scan runs as an unprivileged user then.
TEST_F(PanelScan, UnreadableFolderOnDiskStopsTheScan)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}, {"AIRCRAFT/Locked/panel.cfg", "gauge00=L,1"}});
    fixture.tree().openToEveryone();
    fixture.setPermissions("AIRCRAFT/Locked", 0);
    const int outcome = runUnprivileged([&] {
        try {
            (void)scan(fixture);
        } catch (const platform::PlatformError &error) {
            return error.windowsPath().starts_with(kAircraft + u"Locked") && error.reason() == u"Permission denied" ? 0 : 2;
        }
        return 1;
    });
    fixture.setPermissions("AIRCRAFT/Locked", S_IRWXU);
    EXPECT_EQ(outcome, 0) << "1: no failure, 2: another failure, -1: could not run as another user";
}

TEST_F(PanelScan, PanelFileThatCannotBeReadStopsTheScan)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}});
    platform::ScopedFaultHook hook([](platform::FileOp op, std::u16string_view) {
        return op == platform::FileOp::OpenText || op == platform::FileOp::ReadText ? EIO : 0;
    });
    EXPECT_THROW((void)scan(fixture), platform::PlatformError);
}
