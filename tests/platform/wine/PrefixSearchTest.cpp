#include "Fixtures.h"
#include "ProgramRun.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kReport = DIALTRIM_REPORT_PROGRAM;
const std::string kDialtrim = DIALTRIM_PROGRAM;

// What the programs get here: far more memory than they need and far less than a 2 GiB file read
// whole; time enough for any honest run, so that a FIFO's endless wait fails the test instead of
// hanging it. Under AddressSanitizer, which reserves terabytes of address space, there is no
// memory limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kMemoryLimit = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::uint64_t kMemoryLimit = 0;
#else
constexpr std::uint64_t kMemoryLimit = std::uint64_t(512) << 20;
#endif
#else
constexpr std::uint64_t kMemoryLimit = std::uint64_t(512) << 20;
#endif
constexpr int kTimeoutSeconds = 300;

std::string replacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool contains(const std::string &text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// A home folder with Wine prefixes where the front-ends keep them, each holding C:\FS98.
class FakeHome
{
public:
    // A prefix below home. With `gauge`, C:\FS98 holds that one unused gauge and the registry records
    // it; its system.reg changed `age` seconds before a fixed moment.
    std::string addPrefix(const std::string &relative, const std::string &gauge = {}, int age = 0,
                          bool dosdevices = true)
    {
        if (dosdevices) {
            m_tree.makeFolder(relative + "/dosdevices");
            if (::symlink("../drive_c", m_tree.path(relative + "/dosdevices/c:").c_str()) != 0)
                throw std::runtime_error("cannot link drive c: of " + relative);
        }
        m_tree.makeFolder(relative + "/drive_c");
        if (!gauge.empty())
            m_tree.add(fixtures::installation(relative + "/drive_c/FS98", "gauge00=Compass,1\r\n",
                                              {{"Compass.gau", "c"}, {gauge + ".GAU", "g"}}));
        const std::string reg = m_tree.writeFile(
            relative + "/system.reg",
            fixtures::registryWithPath(gauge.empty() ? "" : "C:\\FS98", fixtures::WineArch::Win64));
        const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000 - age, 0}};
        if (::utimensat(AT_FDCWD, reg.c_str(), times, 0) != 0)
            throw std::runtime_error("cannot date " + reg);
        return m_tree.path(relative);
    }

    [[nodiscard]] ProgramRun report(const std::vector<std::string> &arguments,
                                    std::optional<std::string> winePrefix = {},
                                    const std::string &program = kReport) const
    {
        return run({.program = program,
                    .arguments = arguments,
                    .home = m_tree.root(),
                    .winePrefix = std::move(winePrefix),
                    .memoryLimit = kMemoryLimit,
                    .timeoutSeconds = kTimeoutSeconds});
    }
    [[nodiscard]] std::string path(const std::string &relative) const { return m_tree.path(relative); }
    [[nodiscard]] std::string home() const { return m_tree.root(); }
    [[nodiscard]] TempTree &tree() { return m_tree; }

private:
    TempTree m_tree;
};

std::string usingLine(const std::string &prefix)
{
    return "dialtrim-report: using the Wine prefix " + prefix + ", whose registry records Flight Simulator 98\n";
}

// The unused gauges the analysis found (the entries of "files" that carry the mark), from its JSON.
std::string unused(const std::string &json)
{
    std::string found;
    std::size_t at = json.find("\"files\":[");
    if (at == std::string::npos)
        return found;
    at += 9;
    while (at < json.size() && json[at] == '"') {
        std::string name;
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            if (json[at] == '\\' && at + 1 < json.size())
                ++at;
            name += json[at];
        }
        if (contains(name, "*"))
            found += (found.empty() ? "" : ",") + name;
        at += (at + 1 < json.size() && json[at + 1] == ',') ? 2 : 1;
    }
    return found;
}

struct LayoutCase
{
    const char *name;
    const char *prefix;
    std::vector<TempTree::Entry> extra; // "<home>" in a file's bytes stands for the home folder
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrontEndLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(FrontEndLayout, ReportFindsTheInstallationAndNamesThePrefix)
{
    FakeHome home;
    home.addPrefix(".wine");
    for (const auto &[name, bytes] : GetParam().extra)
        home.tree().writeFile(name, replacedAll(bytes, "<home>", home.home()));
    const std::string prefix = home.addPrefix(GetParam().prefix, "Radio");
    const ProgramRun result = home.report({"--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, usingLine(prefix));
    EXPECT_EQ(unused(result.out), "*Radio") << result.out;
}

const std::string kLibraries = "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"<home>/.local/share/Steam\"\n\t}\n"
                               "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"<home>/Other Library\"\n\t}\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Layouts, FrontEndLayout,
    testing::Values(LayoutCase{"Lutris", "Games/fs98", {}},
                    LayoutCase{"Bottles", ".local/share/bottles/bottles/Flight Simulator", {}},
                    LayoutCase{"PlayOnLinux", ".PlayOnLinux/wineprefix/FS98", {}},
                    LayoutCase{"SteamDotSteam", ".steam/steam/steamapps/compatdata/4242/pfx", {}},
                    LayoutCase{"SteamLocalShare", ".local/share/Steam/steamapps/compatdata/4242/pfx", {}},
                    LayoutCase{"SteamExtraLibrary", "Other Library/steamapps/compatdata/4242/pfx",
                               {{".local/share/Steam/steamapps/libraryfolders.vdf", kLibraries}}}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST(PrefixSearch, OfSeveralTheNewestIsUsedAndTheOthersNamed)
{
    FakeHome home;
    const std::string older = home.addPrefix("Games/older", "Older", 50);
    const std::string newest = home.addPrefix(".PlayOnLinux/wineprefix/newest", "Newest", 5);
    const ProgramRun result = home.report({"--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(unused(result.out), "*Newest");
    EXPECT_EQ(result.err, usingLine(newest) + "dialtrim-report: the Wine prefix " + older
                              + " records it too (its system.reg changed earlier); --prefix " + older + " chooses it\n");
}

TEST(PrefixSearch, TheNamedPrefixesComeFirst)
{
    FakeHome home;
    home.addPrefix("Games/fs98", "Lutris");
    const std::string bare = home.addPrefix("bare");
    const std::string named = home.addPrefix("named", "Named");

    // WINEPREFIX is used as it is, even when it records nothing.
    ProgramRun result = home.report({"--json"}, bare);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(contains(result.err, "No Flight Simulator 98 installation is recorded")) << result.err;

    result = home.report({"--json", "--prefix", named}, bare);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(unused(result.out), "*Named");
    EXPECT_TRUE(result.err.empty()) << result.err;

    // ~/.wine that records the installation is used without a word.
    home.addPrefix(".wine", "HomeWine");
    result = home.report({"--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(unused(result.out), "*HomeWine");
    EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST(PrefixSearch, NothingFoundLeavesHomeWine)
{
    FakeHome home;
    home.addPrefix("Games/other-game");
    const ProgramRun result = home.report({"--json"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err, "dialtrim-report: Cannot find the installation folder in " + home.home()
                              + "/.wine/system.reg: No Flight Simulator 98 installation is recorded\n");
}

TEST(PrefixSearch, NothingIsWritten)
{
    FakeHome home;
    home.addPrefix(".wine");
    home.addPrefix("Games/fs98", "Radio");
    home.addPrefix(".local/share/Steam/steamapps/compatdata/1/pfx", "Radio", 10);
    home.tree().writeFile(".local/share/Steam/steamapps/libraryfolders.vdf", kLibraries);
    const std::vector<std::string> before = fixtures::snapshot(home.home());
    const ProgramRun result = home.report({"--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fixtures::snapshot(home.home()), before);
}

// --- what the search cannot read ------------------------------------------------------------------

const std::string kVdf = ".local/share/Steam/steamapps/libraryfolders.vdf";

// A sparse system.reg of 2 GiB that begins as a good one: reading it whole takes more memory than
// the programs get here.
void makeHuge(FakeHome &home, const std::string &prefix)
{
    ASSERT_EQ(::truncate(home.path(prefix + "/system.reg").c_str(), off_t(2) << 30), 0);
}

// Just under 4 MiB of the older layout listing about 420,000 short paths that do not exist, then
// the library that holds the prefix.
std::string manyPaths(const std::string &home)
{
    const std::string last = "0 \"" + home + "/Other Library\"\n}\n";
    std::string vdf = "libraryfolders\n{\n";
    for (unsigned i = 0; vdf.size() < 4 * 1024 * 1024 - last.size() - 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%x", i);
        vdf += "0 /~" + std::string(name) + '\n';
    }
    return vdf + last;
}

struct PassedOverCase
{
    const char *name;
    const char *prefix; // the prefix that records the installation, below home
    // Spoils something the search reads; returns the notes expected, "<home>" standing for home.
    std::function<std::vector<std::string>(FakeHome &)> spoil;
};

void PrintTo(const PassedOverCase &c, std::ostream *os)
{
    *os << c.name;
}

class PassedOver : public testing::TestWithParam<PassedOverCase>
{
};

const std::string kListNote = "passed over Steam's list of library folders: Cannot open <home>/" + kVdf
                              + ": Not a regular file";

// Neither program hangs, runs out of memory or aborts on what it finds in place of the files it
// reads: the report analyses the prefix found, and the window program goes on to open its window
// (which fails at once here, as no window system is reachable) after the same notes.
TEST_P(PassedOver, BothProgramsSayWhatTheyPassedOverAndGoOn)
{
    FakeHome home;
    const std::string prefix = home.addPrefix(GetParam().prefix, "Radio");
    std::string told;
    for (const std::string &note : GetParam().spoil(home))
        told += "dialtrim-report: " + replacedAll(note, "<home>", home.home()) + '\n';

    const ProgramRun report = home.report({"--json"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(report.err, told + usingLine(prefix));
    EXPECT_EQ(unused(report.out), "*Radio") << report.out;

    const ProgramRun window = home.report({}, {}, kDialtrim);
    EXPECT_FALSE(window.timedOut);
    const std::string windowTold = replacedAll(told + usingLine(prefix), "dialtrim-report: ", "dialtrim: ");
    EXPECT_TRUE(window.err.starts_with(windowTold)) << window.err;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PassedOver,
    testing::Values(
        // The open must not wait for a writer for ever.
        PassedOverCase{"LibraryListIsAFifo", ".local/share/Steam/steamapps/compatdata/4242/pfx",
                       [](FakeHome &home) {
                           EXPECT_EQ(::mkfifo(home.path(kVdf).c_str(), 0600), 0);
                           return std::vector<std::string>{kListNote};
                       }},
        // The device's size of 0 says nothing; its bytes would fill the memory.
        PassedOverCase{"LibraryListLinksToDevZero", ".local/share/Steam/steamapps/compatdata/4242/pfx",
                       [](FakeHome &home) {
                           EXPECT_EQ(::symlink("/dev/zero", home.path(kVdf).c_str()), 0);
                           return std::vector<std::string>{kListNote};
                       }},
        // Each path compared with every earlier one would take minutes.
        PassedOverCase{"LibraryListOfManyPaths", "Other Library/steamapps/compatdata/4242/pfx",
                       [](FakeHome &home) {
                           home.tree().writeFile(kVdf, manyPaths(home.home()));
                           return std::vector<std::string>{};
                       }},
        // Read whole, the file would end the program for want of memory.
        PassedOverCase{"HomeWineRegistryIsHuge", "Games/fs98",
                       [](FakeHome &home) {
                           home.addPrefix(".wine", "Wrong");
                           makeHuge(home, ".wine");
                           return std::vector<std::string>{"passed over the Wine prefix <home>/.wine: Cannot read "
                                                           "<home>/.wine/system.reg: File too large: it holds more "
                                                           "than 256 MiB"};
                       }},
        PassedOverCase{"FrontEndRegistryIsHuge", "Games/fs98",
                       [](FakeHome &home) {
                           home.addPrefix(".local/share/bottles/bottles/huge", "Wrong", -100);
                           makeHuge(home, ".local/share/bottles/bottles/huge");
                           return std::vector<std::string>{
                               "passed over the Wine prefix <home>/.local/share/bottles/bottles/huge: Cannot read "
                               "<home>/.local/share/bottles/bottles/huge/system.reg: File too large: it holds more "
                               "than 256 MiB"};
                       }}),
    [](const testing::TestParamInfo<PassedOverCase> &info) { return std::string(info.param.name); });

// The registry of the prefix in use that cannot be read is a failure that says so.
TEST(PrefixSearch, HugeRegistryOfThePrefixInUseIsAFailure)
{
    FakeHome home;
    const std::string named = home.addPrefix("named", "Radio");
    makeHuge(home, "named");
    const std::string tooLarge = ": File too large: it holds more than 256 MiB\n";
    ProgramRun result = home.report({"--json"}, named);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err, "dialtrim-report: Cannot read " + named + "/system.reg" + tooLarge);

    // ~/.wine, passed over in the search, is still the prefix when nothing else records it.
    const std::string homeWine = home.addPrefix(".wine", "Radio");
    makeHuge(home, ".wine");
    result = home.report({"--json"});
    EXPECT_EQ(result.exitCode, 1);
    const std::string cannot = "Cannot read " + homeWine + "/system.reg" + tooLarge;
    EXPECT_EQ(result.err, "dialtrim-report: passed over the Wine prefix " + homeWine + ": " + cannot
                              + "dialtrim-report: " + cannot);
}

// Wine links c: to drive_c again when dosdevices/ is gone; so must the analysis.
TEST(PrefixSearch, APrefixWithoutDosdevicesReadsCFromDriveC)
{
    FakeHome home;
    const std::string prefix = home.addPrefix("Games/fs98", "Radio", 0, false);
    for (const std::optional<std::string> &winePrefix : {std::optional<std::string>{}, std::optional<std::string>{prefix}}) {
        const ProgramRun result = home.report({"--json", "C:\\FS98"}, winePrefix);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(unused(result.out), "*Radio");
    }
}

} // namespace
