#include "Fixtures.h"
#include "ProgramRun.h"
#include "TempTree.h"

#include <gtest/gtest.h>

namespace {

const std::string kDialtrim = DIALTRIM_PROGRAM;
const std::string kReport = DIALTRIM_REPORT_PROGRAM;

bool contains(const std::string &text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

std::string replacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(CommandLine, VersionComesFromTheProject)
{
    for (const auto &[program, name] : {std::pair{kDialtrim, "dialtrim"}, std::pair{kReport, "dialtrim-report"}}) {
        const ProgramRun result = run({.program = program, .arguments = {"--version"}});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, std::string(name) + " " DIALTRIM_VERSION "\n");
        EXPECT_TRUE(result.err.empty()) << result.err;
    }
}

TEST(CommandLine, DialtrimHelpNamesEveryOption)
{
    const ProgramRun result = run({.program = kDialtrim, .arguments = {"--help"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("usage: dialtrim [--prefix DIR]\n")) << result.out;
    for (const char *option : {"--prefix DIR", "--help", "--version", "WINEPREFIX", "~/Games/*"})
        EXPECT_TRUE(contains(result.out, option)) << option;
    EXPECT_TRUE(result.err.empty());
}

TEST(CommandLine, ReportHelpNamesThePrefixOptions)
{
    const ProgramRun result = run({.program = kReport, .arguments = {"--help"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char *option : {"--prefix DIR", "--version", "steamapps/compatdata/*/pfx"})
        EXPECT_TRUE(contains(result.out, option)) << option;
}

TEST(CommandLine, ReportHelpNamesEveryOption)
{
    const ProgramRun result = run({.program = kReport, .arguments = {"--help"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char *option : {"--json", "\"missing\"", "\"panels\"", "--why NAME", "--clean", "--backup DIR", "--yes",
                               "--restore DIR", "--prefix DIR", "--help", "--version", "3 --why"})
        EXPECT_TRUE(contains(result.out, option)) << option;
}

struct UnwritableCase
{
    const char *name;
    std::string stdoutFile;
    bool readerGone;
    const char *reason;
};

void PrintTo(const UnwritableCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnwritableOutput : public testing::TestWithParam<UnwritableCase>
{
protected:
    [[nodiscard]] ProgramRun runWith(const std::string &program, const std::vector<std::string> &arguments,
                                     std::optional<std::string> winePrefix = {}) const
    {
        return run({.program = program,
                    .arguments = arguments,
                    .winePrefix = std::move(winePrefix),
                    .stdoutFile = GetParam().stdoutFile,
                    .closeStdoutFirst = GetParam().readerGone});
    }
};

// Output that never arrives is a failure a script must see: a full disk, or a reader that has gone
// (`dialtrim-report --json | head -c1`), which must not end the program by SIGPIPE without a word.
TEST_P(UnwritableOutput, FailsWithItsReason)
{
    const std::string says = std::string("Cannot write standard output: ") + GetParam().reason + "\n";
    for (const auto &[program, name] : {std::pair{kDialtrim, "dialtrim: "}, std::pair{kReport, "dialtrim-report: "}}) {
        for (const std::string option : {"--help", "--version"}) {
            const ProgramRun result = runWith(program, {option});
            EXPECT_EQ(result.exitCode, 1) << name << option << " signal " << result.signal;
            EXPECT_EQ(result.err, name + says);
        }
    }
    TempTree tree;
    const std::string prefix = tree.makeWinePrefix();
    tree.add(fixtures::installation("prefix/drive_c/FS98", fixtures::cessnaPanel(), fixtures::sampleGauges()));
    tree.writeFile("prefix/system.reg", fixtures::registryWithPath("C:\\FS98"));
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"--json"}, std::vector<std::string>{}}) {
        const ProgramRun result = runWith(kReport, arguments, prefix);
        EXPECT_EQ(result.exitCode, 1) << arguments.size() << " signal " << result.signal;
        EXPECT_EQ(result.err, "dialtrim-report: " + says);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnwritableOutput,
    testing::Values(UnwritableCase{"FullDisk", "/dev/full", false, "No space left on device"},
                    UnwritableCase{"ClosedPipe", {}, true, "Broken pipe"}),
    [](const testing::TestParamInfo<UnwritableCase> &info) { return std::string(info.param.name); });

struct RefusalCase
{
    const char *name;
    std::vector<std::string> arguments; // "<tree>" stands for a temporary folder
    const char *says;
    bool withUsage;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class Refusal : public testing::TestWithParam<RefusalCase>
{
};

// The window program refuses before any window; the prefix is checked before anything is read.
TEST_P(Refusal, BothProgramsSayWhyAndExitWithTwo)
{
    TempTree tree{{{"a-file", "x"}, {"empty/", {}}, {"prefix/drive_c/", {}}}};
    std::vector<std::string> arguments;
    for (const std::string &argument : GetParam().arguments)
        arguments.push_back(replacedAll(argument, "<tree>", tree.root()));
    for (const auto &[program, name] : {std::pair{kDialtrim, "dialtrim: "}, std::pair{kReport, "dialtrim-report: "}}) {
        const ProgramRun result = run({.program = program, .arguments = arguments, .home = tree.root(), .winePrefix = tree.path("prefix")});
        EXPECT_EQ(result.exitCode, 2) << name << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_TRUE(result.err.starts_with(name)) << result.err;
        EXPECT_TRUE(contains(result.err, replacedAll(GetParam().says, "<tree>", tree.root()))) << result.err;
        EXPECT_EQ(contains(result.err, "usage: "), GetParam().withUsage) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"UnknownOption", {"--bogus"}, "unknown option --bogus", true},
        RefusalCase{"PrefixWithoutFolder", {"--prefix"}, "--prefix needs a folder", true},
        RefusalCase{"PrefixEmpty", {"--prefix="}, "--prefix needs a folder", true},
        RefusalCase{"PrefixMissing", {"--prefix", "<tree>/nowhere"},
                    "Cannot use the Wine prefix <tree>/nowhere: No such folder", false},
        RefusalCase{"PrefixIsAFile", {"--prefix=<tree>/a-file"}, "Cannot use the Wine prefix <tree>/a-file: Not a folder", false},
        RefusalCase{"PrefixIsNoPrefix", {"--prefix", "<tree>/empty"},
                    "Cannot use the Wine prefix <tree>/empty: Not a Wine prefix: it holds no system.reg, drive_c or "
                    "dosdevices",
                    false}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(CommandLine, DialtrimTakesNoFolder)
{
    const ProgramRun result = run({.program = kDialtrim, .arguments = {"C:\\FS98"}});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(contains(result.err, "dialtrim: no folder or other argument is taken: C:\\FS98")) << result.err;
}

} // namespace
