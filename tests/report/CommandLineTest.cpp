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

// Output that never arrives is a failure a script must see.
TEST(CommandLine, StandardOutputThatCannotBeWrittenFails)
{
    for (const auto &[program, name] : {std::pair{kDialtrim, "dialtrim: "}, std::pair{kReport, "dialtrim-report: "}}) {
        for (const std::string option : {"--help", "--version"}) {
            const ProgramRun result = run({.program = program, .arguments = {option}, .stdoutFile = "/dev/full"});
            EXPECT_EQ(result.exitCode, 1) << name << option;
            EXPECT_EQ(result.err, std::string(name) + "Cannot write standard output: No space left on device\n");
        }
    }
}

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
