#include "Fixtures.h"
#include "ProgramRun.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kReport = DIALTRIM_REPORT_PROGRAM;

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
                                    std::optional<std::string> winePrefix = {}) const
    {
        return run({.program = kReport, .arguments = arguments, .home = m_tree.root(), .winePrefix = std::move(winePrefix)});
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
