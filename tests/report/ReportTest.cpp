#include "Fixtures.h"
#include "ProgramRun.h"
#include "TempTree.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An installation C:\FS98 in a Wine-style prefix.
class ReportFixture
{
public:
    explicit ReportFixture(const std::vector<TempTree::Entry> &entries)
    {
        m_prefix = m_tree.makeWinePrefix();
        m_tree.add(fixtures::under("prefix/drive_c/FS98", entries));
    }
    [[nodiscard]] std::string host(const std::string &name = {}) const { return m_tree.path("prefix/drive_c/FS98/" + name); }
    [[nodiscard]] const std::string &prefix() const { return m_prefix; }
    void openToEveryone() { m_tree.openToEveryone(); }
    [[nodiscard]] TempTree &tree() { return m_tree; }
    // Records `path` as the installation the way a 64-bit prefix keeps it for a 32-bit program.
    void recordInstallation(const std::string &path)
    {
        m_tree.writeFile("prefix/system.reg", fixtures::registryWithPath(path, fixtures::WineArch::Win64));
    }

private:
    TempTree m_tree;
    std::string m_prefix;
};

ProgramRun runReport(const std::string &prefix, const std::vector<std::string> &arguments)
{
    return runInPrefix(DIALTRIM_REPORT_PROGRAM, prefix, arguments);
}

bool contains(const std::string &text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// A text as JSON writes it, quotes included: the texts here hold no control character but the tab.
std::string jsonString(std::string_view text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            json += '\\';
        json += c == '\t' ? std::string("\\t") : std::string(1, c);
    }
    return json + '"';
}

const std::vector<TempTree::Entry> kInstallation{
    {"FLTSIM98.EXE", "exe"},
    {"AIRCRAFT/Cessna/panel.cfg", "[Window00]\r\ngauge00=Compass, 1, 1\r\ngauge01=D\xc3\xa9j\xc3\xa0,2\r\n"},
    {"AIRCRAFT/Cessna/Deep/Panel.cfg", "gauge00=alt_main,1\ngauge01=COMPASS,1\n"},
    {"GAUGES/Compass.gau", "c"},
    {"GAUGES/Clock.GAU", std::string(3000, 'k')},
    {"GAUGES/ALT_MAIN.GAU", "a"},
    {"GAUGES/d\xc3\xa9j\xc3\xa0.GAU", "d"},
    {"GAUGES/Zulu.GAU", std::string(2000, 'z')},
};

// The report of that installation, as the report names it: C:\FS98, unless it is read through
// another drive.
std::string expectedJson(const std::string &installation = "C:\\FS98")
{
    const std::string deep = jsonString(installation + "\\AIRCRAFT\\Cessna\\Deep\\Panel.cfg");
    const std::string cessna = jsonString(installation + "\\AIRCRAFT\\Cessna\\panel.cfg");
    return "{\"count\":2,"
           "\"files\":[\"ALT_MAIN\",\"*Clock\",\"Compass\",\"d\xc3\xa9j\xc3\xa0\",\"*Zulu\"],"
           "\"missing\":[],"
           "\"space\":\"If you will delete unused gauges, you will free up to 4 Kb\","
           "\"used\":[\"alt_main\",\"COMPASS\",\"D\xc3\xa9j\xc3\xa0\"],"
           "\"panels\":{\"alt_main\":[" + deep + "],\"COMPASS\":[" + deep + "," + cessna + "],\"D\xc3\xa9j\xc3\xa0\":["
           + cessna + "]}}\n";
}

std::string replacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ReportFolderForms : public testing::TestWithParam<const char *>
{
};

} // namespace

// The same installation named as a Windows path (any case, with or without the backslash) or a host path.
TEST_P(ReportFolderForms, JsonIsExactlyTheAnalysis)
{
    const ReportFixture fixture(kInstallation);
    const std::string folder = replacedAll(GetParam(), "<host>", fixture.host());
    const ProgramRun result = runReport(fixture.prefix(), {"--json", folder});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty());
    ASSERT_TRUE(result.out.ends_with('\n'));
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
    EXPECT_EQ(result.out, expectedJson());
}

INSTANTIATE_TEST_SUITE_P(Forms, ReportFolderForms, testing::Values("C:\\FS98", "c:\\fs98\\", "<host>", "<host>/"));

TEST(Report, HostPathOutsideEveryDriveIsReadThroughARootDrive)
{
    const ReportFixture fixture(kInstallation);
    const ProgramRun result = runReport(fixture.prefix() + "/missing", {"--json", fixture.host()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string host = std::filesystem::path(fixture.host()).lexically_normal().string();
    if (host.ends_with('/'))
        host.pop_back();
    const std::string throughRoot = "C:" + replacedAll(host, "/", "\\");
    EXPECT_EQ(result.out, expectedJson(throughRoot));
}

TEST(Report, TextListsTheGaugesAsTheWindowSortsThem)
{
    const ReportFixture fixture(kInstallation);
    const ProgramRun result = runReport(fixture.prefix(), {"C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "*Clock\n*Zulu\nALT_MAIN\nCompass\nd\xc3\xa9j\xc3\xa0\n"
                          "If you will delete unused gauges, you will free up to 4 Kb\n");
}

namespace {

// Panels that name a gauge GAUGES lacks. " Radio.GAU" answers to Radio, as the marking has it.
const std::vector<TempTree::Entry> kBrokenPanels{
    {"FLTSIM98.EXE", "exe"},
    {"AIRCRAFT/Cessna/panel.cfg", "gauge00=Compass,1\r\ngauge01=Ghost,1\r\ngauge02=compass,2\r\n"},
    {"AIRCRAFT/Piper/panel.cfg", "gauge00=GHOST,1\r\ngauge01=Radio,1\r\ngauge02=Odd \"q\" \\ \t x,1\r\n"},
    {"GAUGES/Compass.gau", "c"},
    {"GAUGES/ Radio.GAU", "r"},
    {"GAUGES/Zulu.GAU", std::string(2048, 'z')},
};

} // namespace

TEST(Report, MissingGaugesFollowTheSpaceTextUnderAHeading)
{
    const ReportFixture fixture(kBrokenPanels);
    ProgramRun result = runReport(fixture.prefix(), {"C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, " Radio\n*Zulu\nCompass\n"
                          "If you will delete unused gauges, you will free up to 2 Kb\n"
                          "\nGauges that panels name but GAUGES lacks:\nGhost\nOdd \"q\" \\ \t x\n");

    result = runReport(fixture.prefix(), {"--json", "C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string odd = jsonString("Odd \"q\" \\ \t x"); // written with JSON's escapes
    EXPECT_TRUE(contains(result.out, ",\"missing\":[\"Ghost\"," + odd + "],")) << result.out;
    const std::string cessna = jsonString("C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg");
    const std::string piper = jsonString("C:\\FS98\\AIRCRAFT\\Piper\\panel.cfg");
    EXPECT_TRUE(result.out.ends_with(",\"panels\":{\"Compass\":[" + cessna + "],\"Ghost\":[" + cessna + "," + piper
                                     + "],\"Radio\":[" + piper + "]," + odd + ":[" + piper + "]}}\n"))
        << result.out;
}

namespace {

struct WhyCase
{
    const char *name;
    std::vector<std::string> arguments;
    int exitCode;
    const char *out;
    const char *err;
};

void PrintTo(const WhyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportWhy : public testing::TestWithParam<WhyCase>
{
};

} // namespace

// The panel files one a line, in the order read; none is a plain answer with a status of its own.
TEST_P(ReportWhy, NamesThePanelFilesOrSaysNoneDoes)
{
    const ReportFixture fixture(kBrokenPanels);
    const ProgramRun result = runReport(fixture.prefix(), GetParam().arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportWhy,
    testing::Values(
        WhyCase{"UsedGauge", {"--why", "compass", "C:\\FS98"}, 0, "C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg\n", ""},
        WhyCase{"MissingGauge", {"C:\\FS98", "--why=ghost"}, 0,
                "C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg\nC:\\FS98\\AIRCRAFT\\Piper\\panel.cfg\n", ""},
        WhyCase{"NameWithOuterSpaces", {"--why", " Radio", "C:\\FS98"}, 0, "C:\\FS98\\AIRCRAFT\\Piper\\panel.cfg\n", ""},
        // An argument is read as it always was: a byte-order mark at its start is no part of it.
        WhyCase{"NameAfterAByteOrderMark", {"--why", "\xEF\xBB\xBF" "compass", "C:\\FS98"}, 0,
                "C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg\n", ""},
        WhyCase{"UnusedGauge", {"--why", "zulu", "C:\\FS98"}, 3, "",
                "dialtrim-report: no panel file names the gauge zulu: it is unused, and a clean deletes it\n"},
        WhyCase{"UnknownGauge", {"--why", "Nowhere", "C:\\FS98"}, 3, "",
                "dialtrim-report: no panel file names the gauge Nowhere, and GAUGES holds no gauge of that name\n"},
        WhyCase{"NotAnInstallation", {"--why", "compass", "C:\\FS98\\GAUGES"}, 1, "",
                "dialtrim-report: Cannot analyse C:\\FS98\\GAUGES: Invalid Flight Simulator 98 directory\n"}),
    [](const testing::TestParamInfo<WhyCase> &info) { return std::string(info.param.name); });

namespace {

// Gauge files with outer spaces: --why says a clean deletes a gauge exactly when the marking marks
// it, comparing names as the marking does, without their outer spaces.
const std::vector<TempTree::Entry> kSpacedGauges{
    {"FLTSIM98.EXE", "exe"},
    {"AIRCRAFT/Cessna/panel.cfg", "gauge00=Radio,1\r\n"},
    {"GAUGES/Clock .GAU", "k"},
    {"GAUGES/ Radio.GAU", "r"},
    {"GAUGES/ Zulu .GAU", "z"},
};

class ReportWhySpaced : public testing::TestWithParam<WhyCase>
{
};

} // namespace

TEST_P(ReportWhySpaced, SaysUnusedExactlyWhenMarked)
{
    const ReportFixture fixture(kSpacedGauges);
    const ProgramRun marks = runReport(fixture.prefix(), {"C:\\FS98"});
    ASSERT_EQ(marks.out, " Radio\n* Zulu \n*Clock \n"
                         "If you will delete unused gauges, you will free up to 0 Kb\n");
    const ProgramRun result = runReport(fixture.prefix(), GetParam().arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportWhySpaced,
    testing::Values(
        WhyCase{"TrailingSpaceInTheFile", {"--why", "Clock", "C:\\FS98"}, 3, "",
                "dialtrim-report: no panel file names the gauge Clock: it is unused, and a clean deletes it\n"},
        WhyCase{"AsTheFileIsNamed", {"--why", "CLOCK ", "C:\\FS98"}, 3, "",
                "dialtrim-report: no panel file names the gauge CLOCK : it is unused, and a clean deletes it\n"},
        WhyCase{"SpacesOnBothSides", {"--why", "zulu", "C:\\FS98"}, 3, "",
                "dialtrim-report: no panel file names the gauge zulu: it is unused, and a clean deletes it\n"},
        WhyCase{"UsedDespiteItsSpace", {"--why", "radio", "C:\\FS98"}, 0, "C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg\n", ""},
        WhyCase{"InnerSpaceIsNoOuterOne", {"--why", "Clo ck", "C:\\FS98"}, 3, "",
                "dialtrim-report: no panel file names the gauge Clo ck, and GAUGES holds no gauge of that name\n"}),
    [](const testing::TestParamInfo<WhyCase> &info) { return std::string(info.param.name); });

namespace {

struct FailureCase
{
    const char *name;
    std::vector<TempTree::Entry> extra;
    std::string folder;
    const char *says;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportFailure : public testing::TestWithParam<FailureCase>
{
};

} // namespace

TEST_P(ReportFailure, MessageOnStandardErrorAndNothingOnStandardOutput)
{
    const ReportFixture fixture(GetParam().extra);
    const ProgramRun result = runReport(fixture.prefix(), {"--json", GetParam().folder});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_TRUE(result.err.starts_with("dialtrim-report: ")) << result.err;
    EXPECT_TRUE(contains(result.err, GetParam().says)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFailure,
    testing::Values(FailureCase{"MissingFolder", {}, "C:\\Nowhere", "C:\\Nowhere"},
                    FailureCase{"NotAnInstallation", {{"GAUGES/Clock.GAU", "k"}}, "C:\\FS98",
                                "Invalid Flight Simulator 98 directory"},
                    // A folder the listing shows but no Windows program can enter: the scan stops rather
                    // than pass over the panels in it.
                    FailureCase{"AircraftFolderWineCannotEnter",
                                {{"FLTSIM98.EXE", "x"},
                                 {"GAUGES/Clock.GAU", "k"},
                                 {"AIRCRAFT/A/panel.cfg", "gauge00=Clock,1"},
                                 {"AIRCRAFT/Who?/panel.cfg", "gauge00=Other,1"}},
                                "C:\\FS98", "C:\\FS98\\AIRCRAFT\\Who?\\"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// Both case twins of the aircraft folder count: a panel in either keeps its gauge.
TEST(Report, AircraftFoldersDifferingInCaseAreBothScanned)
{
    const ReportFixture fixture({{"FLTSIM98.EXE", "x"},
                                 {"GAUGES/Clock.GAU", "k"},
                                 {"GAUGES/Other.GAU", "o"},
                                 {"GAUGES/Spare.GAU", "s"},
                                 {"Aircraft/A/panel.cfg", "gauge00=Clock,1"},
                                 {"aircraft/B/panel.cfg", "gauge00=Other,1"}});
    const ProgramRun result = runReport(fixture.prefix(), {"C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "*Spare\nClock\nOther\nIf you will delete unused gauges, you will free up to 0 Kb\n");
}

// A panel file of a gigabyte in one line, as a sparse file: it is streamed, not held, and the line
// after it still counts.
TEST(Report, HugePanelFileTakesLittleMemory)
{
    ReportFixture fixture(kInstallation);
    const std::string panel = fixture.tree().writeFile("prefix/drive_c/FS98/AIRCRAFT/Huge/panel.cfg", {});
    ASSERT_EQ(::truncate(panel.c_str(), off_t(1) << 30), 0);
    const int fd = ::open(panel.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string_view tail = "\r\ngauge00=Zulu,1\r\n";
    ASSERT_EQ(::write(fd, tail.data(), tail.size()), ssize_t(tail.size()));
    ::close(fd);

    const ProgramRun result = runReport(fixture.prefix(), {"--json", "C:\\FS98"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, ",\"used\":[\"alt_main\",\"COMPASS\",\"D\xc3\xa9j\xc3\xa0\",\"Zulu\"],")) << result.out;
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak resident kilobytes of dialtrim-report";
}

// Permissions do not stop root: the program then runs as an unprivileged user, from a copy that
// user can reach wherever the build lies.
TEST(Report, UnreadableFolderFails)
{
    ReportFixture fixture(kInstallation);
    const std::string program = fixture.host("dialtrim-report");
    ASSERT_TRUE(std::filesystem::copy_file(DIALTRIM_REPORT_PROGRAM, program));
    fixture.openToEveryone();
    ::chmod(program.c_str(), 0755);
    ::chmod(fixture.host("AIRCRAFT/Cessna").c_str(), 0);
    ProgramRun result;
    const int outcome = runUnprivileged([&] {
        result = runInPrefix(program, fixture.prefix(), {"--json", "C:\\FS98"});
        if (result.exitCode != 1 || !result.out.empty())
            return 1;
        return contains(result.err, "C:\\FS98\\AIRCRAFT\\Cessna") && contains(result.err, "Permission denied") ? 0 : 2;
    });
    ::chmod(fixture.host("AIRCRAFT/Cessna").c_str(), 0700);
    EXPECT_EQ(outcome, 0) << "1: wrong exit or output, 2: wrong message, -1: could not run as another user; "
                          << result.err;
}

TEST(Report, WithoutFolderAnalysesTheRecordedInstallation)
{
    ReportFixture fixture(kInstallation);
    fixture.recordInstallation("C:\\FS98");
    const ProgramRun result = runReport(fixture.prefix(), {"--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, expectedJson());
}

TEST(Report, WithoutFolderOrRecordedInstallationFails)
{
    const ReportFixture fixture(kInstallation);
    const ProgramRun result = runReport(fixture.prefix(), {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_TRUE(contains(result.err, "No Flight Simulator 98 installation is recorded")) << result.err;
}

// A host folder no drive can name must fail, not quietly stand in for some other folder.
TEST(Report, HostFolderWithoutWindowsNameFails)
{
    TempTree tree;
    const std::string prefix = tree.makeWinePrefix();
    tree.add({{"odd?name/FS98/FLTSIM98.EXE", "x"}, {"odd?name/FS98/GAUGES/Clock.GAU", "k"}, {"odd?name/FS98/AIRCRAFT/", {}}});
    const ProgramRun result = runReport(prefix, {"--json", tree.path("odd?name/FS98")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_TRUE(contains(result.err, "cannot be named as a Windows path")) << result.err;
}

// Taken from "/", the relative path would name the installation itself.
TEST(Report, RelativeFolderIsRefusedWhileTheCurrentFolderIsGone)
{
    ReportFixture fixture(kInstallation);
    const std::string relative = std::filesystem::canonical(fixture.host()).string().substr(1);
    const ProgramRun result = run({.program = DIALTRIM_REPORT_PROGRAM, .arguments = {"--json", relative},
                                   .winePrefix = fixture.prefix(), .goneFolder = fixture.tree().makeFolder("gone")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(result.err, "dialtrim-report: Cannot open " + relative
                              + ": The current folder is gone, so a relative path names nothing\n");
}

// A script must learn that what it reads is cut short.
TEST(Report, OutputThatCannotBeWrittenFails)
{
    const ReportFixture fixture(kInstallation);
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--json", "C:\\FS98"}, std::vector<std::string>{"C:\\FS98"}}) {
        const ProgramRun result = run({.program = DIALTRIM_REPORT_PROGRAM, .arguments = arguments,
                                       .winePrefix = fixture.prefix(), .stdoutFile = "/dev/full"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "dialtrim-report: Cannot write standard output: No space left on device\n");
    }
}

namespace {

struct UsageCase
{
    const char *name;
    std::vector<std::string> arguments;
    const char *says = ""; // the reason given, when the case names one
};

void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportUsage : public testing::TestWithParam<UsageCase>
{
};

} // namespace

TEST_P(ReportUsage, WrongUsageExitsWithTwo)
{
    const ProgramRun result = runReport({}, GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_TRUE(contains(result.err, "usage: dialtrim-report [--json] [FOLDER]"));
    EXPECT_TRUE(result.err.starts_with(std::string("dialtrim-report: ") + GetParam().says)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportUsage,
                         testing::Values(UsageCase{"CleanWithoutFolder", {"--clean", "--yes"}},
                                         UsageCase{"UnknownOption", {"--bogus", "C:\\FS98"}},
                                         UsageCase{"TwoFolders", {"C:\\A", "C:\\B"}},
                                         UsageCase{"WhyWithoutName", {"--why"}, "--why needs a gauge name"},
                                         UsageCase{"WhyEmpty", {"--why=", "C:\\FS98"}, "--why needs a gauge name"},
                                         UsageCase{"WhyOnlyAByteOrderMark", {"--why", "\xEF\xBB\xBF", "C:\\FS98"},
                                                   "--why needs a gauge name"},
                                         // Each byte of an ill-formed sequence is one U+FFFD.
                                         UsageCase{"UnknownOptionOfIllFormedBytes", {"--bogus\xE2\x82", "C:\\FS98"},
                                                   "unknown option --bogus\xEF\xBF\xBD\xEF\xBF\xBD\n"},
                                         UsageCase{"WhyWithJson", {"--why", "Clock", "--json"},
                                                   "--json does not go with --why"},
                                         UsageCase{"WhyWithClean", {"--clean", "--yes", "--why", "Clock", "C:\\FS98"},
                                                   "--clean and --why do not go together"}),
                         [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });
