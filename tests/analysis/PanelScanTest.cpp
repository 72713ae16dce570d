/*
 * Runs FindUsedGauges over fixture installations. The tests check which gauge names it collects
 * from panel.cfg files under AIRCRAFT, in what order, and what it reports to the progress view.
 * Most tests use the PanelScan fixture's scan helper, while the parameterised suites build their
 * own list, log and progress. Hard cases come from file contents, odd folder names, stored
 * attributes, permissions, and a ScopedFaultHook that makes chosen file operations fail with an
 * errno. In each case the scan must either read the panels or throw PlatformError.
 */
#include "Fixtures.h"
#include "PanelScanFixture.h"

#include "analysis/PanelReferences.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>

using namespace std::string_literals;
using namespace panelscan;

TEST_F(PanelScan, DeeperPanelsComeFirstAndSiblingsInListingOrder)
{
    FixtureInstallation fixture({{"AIRCRAFT/panel.cfg", "gauge00=Root,1\r\n"},
                                 {"AIRCRAFT/b/panel.cfg", "gauge00=B,1\r\ngauge01=shared,1\r\n"},
                                 {"AIRCRAFT/A/panel.cfg", "gauge00=A,1\r\ngauge01=shared,1\r\n"},
                                 {"AIRCRAFT/A/Deep/panel.cfg", "gauge00=Deep,1\r\ngauge01=SHARED,1\r\n"},
                                 {"AIRCRAFT/A/NoPanel/Deeper/panel.cfg", "gauge00=Deeper,1\r\n"},
                                 {"AIRCRAFT/A/readme.txt", "gauge00=NotAPanel,1\r\n"}});
    const std::u16string aircraft = aircraftOf(fixture);

    // A folder's panel is read after its subfolders, so Deep's SHARED is collected first. The
    // later "shared" entries of A and b are then dropped as equal in upper case, and readme.txt is
    // never read.
    EXPECT_EQ(scan(fixture), (Texts{u"Deep", u"SHARED", u"Deeper", u"A", u"B", u"Root"}));
    // Folder texts follow visiting order, parent before child, each ending in a backslash. NoPanel
    // appears even though it has no panel of its own.
    EXPECT_EQ(log.only(u"text:"), (Texts{aircraft, aircraft + u"A\\", aircraft + u"A\\Deep\\",
                                         aircraft + u"A\\NoPanel\\", aircraft + u"A\\NoPanel\\Deeper\\",
                                         aircraft + u"b\\"}));
    // Every folder: load and show, then its text and a repaint.
    EXPECT_EQ(Texts(log.events().begin(), log.events().begin() + 4),
              (Texts{u"load", u"show", u"text:" + aircraft, u"refresh"}));
    // Six folders give six load and show pairs, and the scan itself never hides or unloads the
    // window.
    EXPECT_EQ(log.only(u"load").size(), 6u);
    EXPECT_EQ(log.only(u"show").size(), 6u);
    EXPECT_TRUE(log.only(u"hide").empty());
    EXPECT_TRUE(log.only(u"unload").empty());
}

TEST_F(PanelScan, MissingRootShowsTheWindowAndFindsNothing)
{
    FixtureInstallation fixture;
    // With no AIRCRAFT folder the window still loads and shows, but no folder text or refresh
    // follows.
    EXPECT_TRUE(scan(fixture).empty());
    EXPECT_EQ(log.events(), (Texts{u"load", u"show"}));
}

TEST_F(PanelScan, PanelFileNameCaseDoesNotMatter)
{
    // Both spellings are read as panels, and the names come out in the listing order of A then B.
    FixtureInstallation fixture({{"AIRCRAFT/A/PANEL.CFG", "gauge00=Upper,1"}, {"AIRCRAFT/B/Panel.cfg", "gauge00=Mixed,1"}});
    EXPECT_EQ(scan(fixture), (Texts{u"Upper", u"Mixed"}));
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
    // Each case is one panel file's raw bytes, placed as the only panel under AIRCRAFT.
    FixtureInstallation fixture({{"AIRCRAFT/Cessna/panel.cfg", GetParam().bytes}});
    const std::u16string aircraft = aircraftOf(fixture);
    GauModule::GaugeList used;
    RecordingLog log;
    RecordingProgress progress(log);
    GauModule::FindUsedGauges(aircraft, used, fixture.fs(), progress);
    EXPECT_EQ(Texts(used.begin(), used.end()), GetParam().expected);
}

// Lines may end in CR LF, LF or CR alone, and an unterminated last line still counts. "gauge00=,1"
// and "gauge01= ,2" both give the empty name, which is collected once. A leading byte order mark
// is skipped, and NULs stay inside names.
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
    // The name follows fifty mebibytes of x on one apostrophe line, so the scan must find "gauge"
    // far into a single line.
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
    bool bytesOnly = false; // a name only a file system of bytes holds (Linux), not Windows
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
    // Cases that need a name only a byte file system holds are skipped elsewhere.
    if (c.bytesOnly && !fixtures::namesAreBytes())
        GTEST_SKIP() << "no such name on this platform";
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}});
    const std::u16string aircraft = aircraftOf(fixture);
    // The odd-named folder gets its own panel beside A, so a case that is scanned must collect
    // both names.
    fixture.add({{"AIRCRAFT/" + c.hostName + "/", {}}, {"AIRCRAFT/" + c.hostName + "/panel.cfg", "gauge00=Odd,1"}});
    // storedWord is written as the folder's stored attributes. If the file system refuses them,
    // the case is skipped instead of passing untested.
    if (!c.storedWord.empty() && !fixture.storeAttributes("AIRCRAFT/" + c.hostName, c.storedWord))
        GTEST_SKIP() << "the file system refuses extended attributes";
    GauModule::GaugeList used;
    RecordingLog log;
    RecordingProgress progress(log);
    // An empty listed means the folder must be entered and both of its panels read.
    if (c.listed.empty()) {
        GauModule::FindUsedGauges(aircraft, used, fixture.fs(), progress);
        EXPECT_TRUE(used.contains(u"Odd"));
        EXPECT_TRUE(used.contains(u"A"));
        return;
    }
    try {
        GauModule::FindUsedGauges(aircraft, used, fixture.fs(), progress);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        // Otherwise the scan must throw, naming the folder by its listed name under AIRCRAFT with
        // a trailing backslash.
        EXPECT_EQ(error.windowsPath(), aircraft + c.listed + u"\\");
    }
}

// The last four cases stop the scan, each named as listed; all the others are scanned.
INSTANTIATE_TEST_SUITE_P(
    Cases, AircraftNames,
    testing::Values(AircraftNameCase{"Colon", "Cessna: 172", {}, {}, true},
                    AircraftNameCase{"NotUtf8", "D\xFCsseldorf", {}, {}, true},
                    AircraftNameCase{"TrailingSpaces", "Cessna  ", {}, {}},
                    AircraftNameCase{"DotName", ".hidden", {}, {}},
                    AircraftNameCase{"StoredHidden", "Hidden", "0x2", {}},
                    AircraftNameCase{"StoredSystem", "System", "0x4", {}},
                    AircraftNameCase{"DotNameStoredPlain", ".shown", "0x0", {}},
                    AircraftNameCase{"Less", "a<b", {}, u"a<b", true},
                    AircraftNameCase{"Question", "Who?", {}, u"Who?", true},
                    AircraftNameCase{"ControlCharacter", "tab\tname", {}, u"tab\tname", true},
                    AircraftNameCase{"FinalDot", "Ends.", {}, u"Ends."}),
    [](const testing::TestParamInfo<AircraftNameCase> &info) { return std::string(info.param.name); });

TEST_F(PanelScan, HiddenAndSystemPanelFilesAreRead)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=Hidden,1"}, {"AIRCRAFT/B/PANEL.CFG", "gauge00=System,1"}});
    // Marks the two panel files with the same stored words that the StoredHidden and StoredSystem
    // cases use.
    if (!fixture.storeAttributes("AIRCRAFT/A/panel.cfg", "0x2") || !fixture.storeAttributes("AIRCRAFT/B/PANEL.CFG", "0x4"))
        GTEST_SKIP() << "the file system refuses extended attributes";
    EXPECT_EQ(scan(fixture), (Texts{u"Hidden", u"System"}));
}

TEST_F(PanelScan, ReadOnlyFolderIsScanned)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}});
    // Read and search access without write is enough, since the scan only lists and reads.
    fixture.setPermissions("AIRCRAFT/A", S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH);
    EXPECT_EQ(scan(fixture), Texts{u"A"});
    // Gives the owner full access back before the fixture goes out of scope.
    fixture.setPermissions("AIRCRAFT/A", S_IRWXU);
}

TEST_F(PanelScan, FolderThatCannotBeListedStopsTheScan)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}, {"AIRCRAFT/Locked/panel.cfg", "gauge00=L,1"}});
    const std::u16string aircraft = aircraftOf(fixture);
    // Only listing a path that contains "Locked" fails, with EACCES; every other operation gets 0.
    platform::ScopedFaultHook hook([](platform::FileOp op, std::u16string_view path) {
        return op == platform::FileOp::List && path.find(u"Locked") != std::u16string_view::npos ? EACCES : 0;
    });
    try {
        (void)scan(fixture);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        // The path is checked by prefix, so it does not matter what follows the folder's name.
        EXPECT_TRUE(error.windowsPath().starts_with(aircraft + u"Locked")) << error.what();
    }
}

TEST_F(PanelScan, PanelFileThatCannotBeReadStopsTheScan)
{
    FixtureInstallation fixture({{"AIRCRAFT/A/panel.cfg", "gauge00=A,1"}});
    // Every text open or read fails with EIO, so reading the first panel throws.
    platform::ScopedFaultHook hook([](platform::FileOp op, std::u16string_view) {
        return op == platform::FileOp::OpenText || op == platform::FileOp::ReadText ? EIO : 0;
    });
    EXPECT_THROW((void)scan(fixture), platform::PlatformError);
}
