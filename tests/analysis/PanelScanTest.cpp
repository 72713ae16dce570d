#include "FixtureInstallation.h"
#include "RecordingViews.h"
#include "Unprivileged.h"

#include "analysis/GaugeList.h"
#include "analysis/PanelReferences.h"
#include "analysis/PanelScan.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kAircraft = FixtureInstallation::root + u"AIRCRAFT\\"_s;

QStringList entriesOf(const GauModule::GaugeList &list)
{
    return QStringList(list.begin(), list.end());
}

class PanelScan : public testing::Test
{
protected:
    QStringList scan(FixtureInstallation &fixture, const QString &folder = kAircraft)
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
    FixtureInstallation fixture({{u"AIRCRAFT/panel.cfg"_s, "gauge00=Root,1\r\n"},
                                 {u"AIRCRAFT/b/panel.cfg"_s, "gauge00=B,1\r\ngauge01=shared,1\r\n"},
                                 {u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1\r\ngauge01=shared,1\r\n"},
                                 {u"AIRCRAFT/A/Deep/panel.cfg"_s, "gauge00=Deep,1\r\ngauge01=SHARED,1\r\n"},
                                 {u"AIRCRAFT/A/NoPanel/Deeper/panel.cfg"_s, "gauge00=Deeper,1\r\n"},
                                 {u"AIRCRAFT/A/readme.txt"_s, "gauge00=NotAPanel,1\r\n"}});

    EXPECT_EQ(scan(fixture), (QStringList{u"Deep"_s, u"SHARED"_s, u"Deeper"_s, u"A"_s, u"B"_s, u"Root"_s}));
    EXPECT_EQ(log.only(u"text:"_s), (QStringList{kAircraft, kAircraft + u"A\\"_s, kAircraft + u"A\\Deep\\"_s,
                                                 kAircraft + u"A\\NoPanel\\"_s, kAircraft + u"A\\NoPanel\\Deeper\\"_s,
                                                 kAircraft + u"b\\"_s}));
    // Every folder: load and show, then its text and a repaint.
    EXPECT_EQ(log.events().mid(0, 4), (QStringList{u"load"_s, u"show"_s, u"text:"_s + kAircraft, u"refresh"_s}));
    EXPECT_EQ(log.only(u"load"_s).size(), 6);
    EXPECT_EQ(log.only(u"show"_s).size(), 6);
    EXPECT_TRUE(log.only(u"hide"_s).isEmpty());
    EXPECT_TRUE(log.only(u"unload"_s).isEmpty());
}

// Asked for, the scan says which panel files name each gauge: in the order read, each file once
// however many of its lines name the gauge, whatever their letter case. The names it collects and
// what it shows stay those of a scan that records nothing.
TEST_F(PanelScan, RecordsWhichPanelFilesNameEachGauge)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=Compass,1\r\ngauge01=compass,2\r\ngauge02=Clock,1\r\n"},
                                 {u"AIRCRAFT/A/Deep/panel.cfg"_s, "gauge00=COMPASS,1\r\n"},
                                 {u"AIRCRAFT/B/PANEL.CFG"_s, "gauge00=Clock,1\r\n//gauge00=Ghost,1\r\n"},
                                 {u"AIRCRAFT/B/panel.cfg"_s, "gauge00= clock ,1\r\n"},
                                 {u"AIRCRAFT/C/panel.cfg"_s, "[Window00]\r\n"}});
    const QStringList plain = scan(fixture);
    const QStringList plainEvents = log.events();

    GauModule::GaugeList recorded;
    RecordingLog recordedLog;
    RecordingProgress recordedProgress(recordedLog);
    GauModule::PanelReferences references;
    GauModule::FindUsedGauges(kAircraft, recorded, fixture.fs(), recordedProgress, &references);
    EXPECT_EQ(entriesOf(recorded), plain);
    EXPECT_EQ(recordedLog.events(), plainEvents);

    const QString a = kAircraft + u"A\\"_s;
    const QString b = kAircraft + u"B\\"_s;
    EXPECT_EQ(references.panelFilesNaming(u"compass"_s), (QStringList{a + u"Deep\\panel.cfg"_s, a + u"panel.cfg"_s}));
    EXPECT_EQ(references.panelFilesNaming(u"CLOCK"_s),
              (QStringList{a + u"panel.cfg"_s, b + u"panel.cfg"_s, b + u"PANEL.CFG"_s}));
    EXPECT_TRUE(references.panelFilesNaming(u"Ghost"_s).isEmpty());
    EXPECT_TRUE(references.panelFilesNaming(u" Clock"_s).isEmpty()); // whole names only
    EXPECT_EQ(references.panelFileCount(), 5);
}

TEST_F(PanelScan, MissingRootShowsTheWindowAndFindsNothing)
{
    FixtureInstallation fixture;
    EXPECT_TRUE(scan(fixture).isEmpty());
    EXPECT_EQ(log.events(), (QStringList{u"load"_s, u"show"_s}));
}

TEST_F(PanelScan, PanelFileNameCaseDoesNotMatter)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/PANEL.CFG"_s, "gauge00=Upper,1"}, {u"AIRCRAFT/B/Panel.cfg"_s, "gauge00=Mixed,1"}});
    EXPECT_EQ(scan(fixture), (QStringList{u"Upper"_s, u"Mixed"_s}));
}

// Two files that Windows would see as one: both are read, so neither's references are lost.
TEST_F(PanelScan, EveryCaseVariantOfThePanelFileIsRead)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/PANEL.CFG"_s, "gauge00=Upper,1"}, {u"AIRCRAFT/A/panel.cfg"_s, "gauge00=Lower,1"}});
    const QStringList found = scan(fixture);
    EXPECT_EQ(found.size(), 2);
    EXPECT_TRUE(found.contains(u"Upper"_s));
    EXPECT_TRUE(found.contains(u"Lower"_s));
}

struct ContentCase
{
    const char *name;
    QByteArray bytes;
    QStringList expected;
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
    FixtureInstallation fixture({{u"AIRCRAFT/Cessna/panel.cfg"_s, GetParam().bytes}});
    GauModule::GaugeList used;
    RecordingLog log;
    RecordingProgress progress(log);
    GauModule::FindUsedGauges(kAircraft, used, fixture.fs(), progress);
    EXPECT_EQ(QStringList(used.begin(), used.end()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelScanContent,
    testing::Values(
        ContentCase{"CrLf", "[Window00]\r\ngauge00=A,1\r\ngauge01=B,1\r\n", {u"A"_s, u"B"_s}},
        ContentCase{"LfOnly", "gauge00=A,1\ngauge01=B,1\n", {u"A"_s, u"B"_s}},
        ContentCase{"CrOnly", "gauge00=A,1\rgauge01=B,1\r", {u"A"_s, u"B"_s}},
        ContentCase{"LastLineWithoutTerminator", "gauge00=A,1\r\ngauge01=B,1", {u"A"_s, u"B"_s}},
        ContentCase{"Empty", "", {}},
        ContentCase{"OnlyTerminators", "\r\n\r\n\n", {}},
        ContentCase{"EmptyNameOnce", "gauge00=,1\r\ngauge01= ,2\r\n", {QString()}},
        ContentCase{"FirstLetterCaseKept", "gauge00=alt_main,1\r\ngauge01=ALT_MAIN,1\r\n", {u"alt_main"_s}},
        ContentCase{"Utf8", "gauge00=D\xc3\xa9j\xc3\xa0,1\r\n", {u"D\u00e9j\u00e0"_s}},
        ContentCase{"Utf8WithBom", "\xef\xbb\xbfgauge00=Compass,1\r\n", {u"Compass"_s}},
        ContentCase{"Windows1252", "gauge00=D\xe9j\xe0,1\r\n", {u"D\u00e9j\u00e0"_s}},
        ContentCase{"BinaryAndNuls",
                    QByteArrayLiteral("\x00\x01\x02\r\ngauge00=Bin\x00" "ary,1\r\n\xff\xfe\r\ngauge01=\x81\x9d,1"),
                    {u"Bin"_s + QChar(0) + u"ary"_s, u"\u0081\u009d"_s}}),
    [](const testing::TestParamInfo<ContentCase> &info) { return std::string(info.param.name); });

TEST_F(PanelScan, FiftyMegabyteSingleLine)
{
    QByteArray line = "'" + QByteArray(50 * 1024 * 1024, 'x') + "gauge00=Big, 1";
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, line}});
    EXPECT_EQ(scan(fixture), QStringList{u"Big"_s});
}

// An aircraft folder of every kind of name that Wine lists: those it enters are scanned like any
// other, hidden and system ones too; one it cannot enter stops the scan, naming it, since the
// panels in it would otherwise be lost without a word.
struct AircraftNameCase
{
    const char *name;
    QByteArray hostName;
    QByteArray storedWord; // user.DOSATTRIB of the folder; empty: none
    QString listed;        // as the scan names it; empty: it is scanned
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
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1"}});
    fixture.addRaw("AIRCRAFT/" + c.hostName + "/");
    fixture.addRaw("AIRCRAFT/" + c.hostName + "/panel.cfg", "gauge00=Odd,1");
    if (!c.storedWord.isEmpty() && !fixture.storeAttributes(u"AIRCRAFT/"_s + QString::fromUtf8(c.hostName), c.storedWord))
        GTEST_SKIP() << "the file system refuses extended attributes";
    GauModule::GaugeList used;
    RecordingLog log;
    RecordingProgress progress(log);
    if (c.listed.isEmpty()) {
        GauModule::FindUsedGauges(kAircraft, used, fixture.fs(), progress);
        EXPECT_TRUE(used.contains(u"Odd"_s));
        EXPECT_TRUE(used.contains(u"A"_s));
        return;
    }
    try {
        GauModule::FindUsedGauges(kAircraft, used, fixture.fs(), progress);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.windowsPath(), kAircraft + c.listed + u"\\"_s);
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
                    AircraftNameCase{"Less", "a<b", {}, u"a<b"_s},
                    AircraftNameCase{"Question", "Who?", {}, u"Who?"_s},
                    AircraftNameCase{"ControlCharacter", "tab\tname", {}, u"tab\tname"_s},
                    AircraftNameCase{"FinalDot", "Ends.", {}, u"Ends."_s}),
    [](const testing::TestParamInfo<AircraftNameCase> &info) { return std::string(info.param.name); });

TEST_F(PanelScan, HiddenAndSystemPanelFilesAreRead)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=Hidden,1"}, {u"AIRCRAFT/B/PANEL.CFG"_s, "gauge00=System,1"}});
    if (!fixture.storeAttributes(u"AIRCRAFT/A/panel.cfg"_s, "0x2") || !fixture.storeAttributes(u"AIRCRAFT/B/PANEL.CFG"_s, "0x4"))
        GTEST_SKIP() << "the file system refuses extended attributes";
    EXPECT_EQ(scan(fixture), (QStringList{u"Hidden"_s, u"System"_s}));
}

// The file is read even where the exact spelling is taken by a folder.
TEST_F(PanelScan, PanelFileBesideAFolderOfTheExactName)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg/panel.cfg"_s, "gauge00=Inner,1"}, {u"AIRCRAFT/A/PANEL.CFG"_s, "gauge00=Outer,1"}});
    EXPECT_EQ(scan(fixture), (QStringList{u"Inner"_s, u"Outer"_s}));
}

// An aircraft on a disk that is not mounted: its panels count again once the disk is back.
TEST_F(PanelScan, DanglingLinkStopsTheScanNamingIt)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1"}});
    fixture.link(u"/media/nowhere/Learjet"_s, u"AIRCRAFT/A/Learjet"_s);
    try {
        scan(fixture);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.windowsPath(), kAircraft + u"A\\Learjet"_s);
    }
}

// Two links to the next level at each of many levels: without entering each folder once, the walk
// would take 2^levels steps. Every folder is shown once, and only once.
TEST_F(PanelScan, EachFolderIsScannedOnce)
{
    FixtureInstallation fixture({{u"AIRCRAFT/L0/panel.cfg"_s, "gauge00=G0,1"}});
    constexpr int kLevels = 12;
    QString folder = u"AIRCRAFT/L0"_s;
    for (int level = 1; level <= kLevels; ++level) {
        const QString next = u"AIRCRAFT/L"_s + QString::number(level);
        fixture.add({{next + u"/panel.cfg"_s, "gauge00=G" + QByteArray::number(level) + ",1"}});
        fixture.link(u"../L"_s + QString::number(level), folder + u"/a"_s);
        fixture.link(u"../L"_s + QString::number(level), folder + u"/b"_s);
        folder = next;
    }
    EXPECT_EQ(scan(fixture).size(), kLevels + 1);
    const QStringList texts = log.only(u"text:"_s);
    EXPECT_EQ(texts.size(), kLevels + 2); // AIRCRAFT itself and every level
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
}

// A host folder may hold both AIRCRAFT and aircraft: the simulator may fly from either.
TEST_F(PanelScan, EveryCaseTwinOfTheAircraftFolderIsScanned)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=Upper,1"},
                                 {u"aircraft/B/panel.cfg"_s, "gauge00=Lower,1"},
                                 {u"Aircraft/C/panel.cfg"_s, "gauge00=Mixed,1"}});
    GauModule::FindUsedGaugesOfAircraft(FixtureInstallation::root, used, fixture.fs(), progress);
    EXPECT_EQ(entriesOf(used), (QStringList{u"Upper"_s, u"Mixed"_s, u"Lower"_s}));
    EXPECT_EQ(log.only(u"text:"_s).first(), kAircraft);
}

TEST_F(PanelScan, CaseTwinsOfTheAircraftFolderWithoutTheExactName)
{
    FixtureInstallation fixture({{u"aircraft/B/panel.cfg"_s, "gauge00=Lower,1"}, {u"Aircraft/C/panel.cfg"_s, "gauge00=Mixed,1"}});
    fixture.add({{u"AIRCRAFT"_s, "a file in the way"}});
    GauModule::FindUsedGaugesOfAircraft(FixtureInstallation::root, used, fixture.fs(), progress);
    EXPECT_EQ(entriesOf(used), (QStringList{u"Mixed"_s, u"Lower"_s}));
}

TEST_F(PanelScan, ReadOnlyFolderIsScanned)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1"}});
    QFile::setPermissions(fixture.host(u"AIRCRAFT/A"_s), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(scan(fixture), QStringList{u"A"_s});
    QFile::setPermissions(fixture.host(u"AIRCRAFT/A"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(PanelScan, LinkLoopIsNotEnteredAgain)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1"}, {u"AIRCRAFT/A/B/panel.cfg"_s, "gauge00=B,1"}});
    fixture.link(u".."_s, u"AIRCRAFT/A/B/up"_s);    // B -> A
    fixture.link(u"../.."_s, u"AIRCRAFT/A/B/top"_s); // B -> AIRCRAFT
    fixture.link(u"."_s, u"AIRCRAFT/A/self"_s);      // A -> A
    EXPECT_EQ(scan(fixture), (QStringList{u"B"_s, u"A"_s}));
    EXPECT_EQ(log.only(u"text:"_s), (QStringList{kAircraft, kAircraft + u"A\\"_s, kAircraft + u"A\\B\\"_s}));
}

// A link to a folder outside the branch is no loop, but that folder was scanned already: its names
// are in the list, and it is not shown again.
TEST_F(PanelScan, LinkToASiblingAddsNothingNew)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1"}, {u"AIRCRAFT/B/"_s, {}}});
    fixture.link(u"../A"_s, u"AIRCRAFT/B/toA"_s);
    EXPECT_EQ(scan(fixture), QStringList{u"A"_s});
    EXPECT_EQ(log.only(u"text:"_s), (QStringList{kAircraft, kAircraft + u"A\\"_s, kAircraft + u"B\\"_s}));
}

// A link to a folder the scan has not met yet is scanned like any folder.
TEST_F(PanelScan, LinkToAFolderElsewhereIsScanned)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/"_s, {}}, {u"Elsewhere/Learjet/panel.cfg"_s, "gauge00=Lear,1"}});
    fixture.link(u"../../Elsewhere/Learjet"_s, u"AIRCRAFT/A/Learjet"_s);
    EXPECT_EQ(scan(fixture), QStringList{u"Lear"_s});
}

TEST_F(PanelScan, FolderThatCannotBeListedStopsTheScan)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1"}, {u"AIRCRAFT/Locked/panel.cfg"_s, "gauge00=L,1"}});
    platform::ScopedFaultHook hook([](platform::FileOp op, const QString &path) {
        return op == platform::FileOp::List && path.contains(u"Locked"_s) ? EACCES : 0;
    });
    try {
        scan(fixture);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_TRUE(error.windowsPath().startsWith(kAircraft + u"Locked"_s)) << error.message().toStdString();
    }
}

// Permissions do not stop root: the scan runs as an unprivileged user then.
TEST_F(PanelScan, UnreadableFolderOnDiskStopsTheScan)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1"}, {u"AIRCRAFT/Locked/panel.cfg"_s, "gauge00=L,1"}});
    fixture.tree().openToEveryone();
    QFile::setPermissions(fixture.host(u"AIRCRAFT/Locked"_s), {});
    const int outcome = runUnprivileged([&] {
        try {
            scan(fixture);
        } catch (const platform::PlatformError &error) {
            return error.windowsPath().startsWith(kAircraft + u"Locked"_s) && error.reason() == u"Permission denied"_s
                       ? 0 : 2;
        }
        return 1;
    });
    QFile::setPermissions(fixture.host(u"AIRCRAFT/Locked"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(outcome, 0) << "1: no failure, 2: another failure, -1: could not run as another user";
}

TEST_F(PanelScan, PanelFileThatCannotBeReadStopsTheScan)
{
    FixtureInstallation fixture({{u"AIRCRAFT/A/panel.cfg"_s, "gauge00=A,1"}});
    platform::ScopedFaultHook hook([](platform::FileOp op, const QString &) {
        return op == platform::FileOp::OpenText || op == platform::FileOp::ReadText ? EIO : 0;
    });
    EXPECT_THROW(scan(fixture), platform::PlatformError);
}
