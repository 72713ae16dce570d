/*
 * Runs dialtrim and dialtrim-report as child processes through run(Launch) and checks their exit
 * code, standard output and standard error. The version and help tests compare exact text or look
 * for fragments. A parameterized suite points standard output at /dev/full or at a pipe nobody
 * reads, and expects exit code 1 with the reason. Another suite feeds bad options or bad prefixes
 * and expects exit code 2 with nothing on standard output. Where both programs should behave
 * alike, each case runs both, and each program's messages must start with its own name and a
 * colon.
 */
#include "Fixtures.h"
#include "Launch.h"
#include "TempTree.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kDialtrim = QString::fromUtf8(DIALTRIM_PROGRAM);
const QString kReport = QString::fromUtf8(DIALTRIM_REPORT_PROGRAM);

// Turns the program's bytes into a std::string so that failure messages streamed with << show the
// output as text.
std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

TEST(CommandLine, VersionComesFromTheProject)
{
    for (const auto &[program, name] : {std::pair{kDialtrim, "dialtrim"}, std::pair{kReport, "dialtrim-report"}}) {
        const ProgramRun result = run({.program = program, .arguments = {u"--version"_s}});
        EXPECT_EQ(result.exitCode, 0) << text(result.err);
        // The macro is joined to the space by literal concatenation, so the expected line is the
        // name, a space, DIALTRIM_VERSION and one newline, with nothing else.
        EXPECT_EQ(text(result.out), std::string(name) + " " DIALTRIM_VERSION "\n");
        EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
    }
}

TEST(CommandLine, DialtrimHelpNamesEveryOption)
{
    const ProgramRun result = run({.program = kDialtrim, .arguments = {u"--help"_s}});
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    // Only the usage line is checked at a fixed place; the loop below just checks that each
    // fragment appears somewhere in the help.
    EXPECT_TRUE(result.out.startsWith("usage: dialtrim [--prefix DIR]\n")) << text(result.out);
    for (const char *option : {"--prefix DIR", "--help", "--version", "WINEPREFIX", "~/Games/*"})
        EXPECT_TRUE(result.out.contains(option)) << option;
    EXPECT_TRUE(result.err.isEmpty());
}

TEST(CommandLine, ReportHelpNamesThePrefixOptions)
{
    const ProgramRun result = run({.program = kReport, .arguments = {u"--help"_s}});
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    for (const char *option : {"--prefix DIR", "--version", "steamapps/compatdata/*/pfx"})
        EXPECT_TRUE(result.out.contains(option)) << option;
}

TEST(CommandLine, ReportHelpNamesEveryOption)
{
    const ProgramRun result = run({.program = kReport, .arguments = {u"--help"_s}});
    EXPECT_EQ(result.exitCode, 0) << text(result.err);
    for (const char *option : {"--json", "\"missing\"", "\"panels\"", "--why NAME", "--clean", "--backup DIR", "--yes",
                               "--restore DIR", "--prefix DIR", "--help", "--version", "3 --why"})
        EXPECT_TRUE(result.out.contains(option)) << option;
}

// One way standard output can fail. stdoutFile redirects output into a file, readerGone swaps in a
// pipe whose reading end is closed, and reason is the text expected after "Cannot write standard
// output: ".
struct UnwritableCase
{
    const char *name;
    QString stdoutFile;
    bool readerGone;
    const char *reason;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const UnwritableCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnwritableOutput : public testing::TestWithParam<UnwritableCase>
{
protected:
    // Every run in this fixture takes its standard-output setup from the current parameter, so one
    // test body covers both kinds of failure.
    [[nodiscard]] ProgramRun runWith(const QString &program, const QStringList &arguments,
                                     std::optional<QString> winePrefix = {}) const
    {
        return run({.program = program,
                    .arguments = arguments,
                    .winePrefix = std::move(winePrefix),
                    .stdoutFile = GetParam().stdoutFile,
                    .stdoutReaderGone = GetParam().readerGone});
    }
};

// Output that never arrives is a failure a script must see: a full disk, or a reader that has gone
// (`dialtrim-report --json | head -c1`), which must not end the program by SIGPIPE without a word.
TEST_P(UnwritableOutput, FailsWithItsReason)
{
    // For FullDisk and dialtrim the whole standard error must be "dialtrim: Cannot write standard
    // output: No space left on device" and a newline.
    const std::string says = std::string("Cannot write standard output: ") + GetParam().reason + "\n";
    for (const auto &[program, name] : {std::pair{kDialtrim, "dialtrim: "}, std::pair{kReport, "dialtrim-report: "}}) {
        for (const QString &option : {u"--help"_s, u"--version"_s}) {
            const ProgramRun result = runWith(program, {option});
            EXPECT_EQ(result.exitCode, 1) << name << option.toStdString();
            EXPECT_EQ(text(result.err), name + says);
        }
    }
    // Builds a prefix with an installation and a registry path to C:\FS98, so the report run has
    // an installation to describe before it writes.
    TempTree tree;
    const QString prefix = tree.makeWinePrefix();
    tree.add(fixtures::installation(u"prefix/drive_c/FS98"_s, fixtures::cessnaPanel(), fixtures::sampleGauges()));
    tree.writeFile(u"prefix/system.reg"_s, fixtures::registryWithPath(u"C:\\FS98"_s));
    // The empty argument list gives the report in its plain form, so both the JSON and the text
    // output are checked.
    for (const QStringList &arguments : {QStringList{u"--json"_s}, QStringList{}}) {
        const ProgramRun result = runWith(kReport, arguments, prefix);
        EXPECT_EQ(result.exitCode, 1) << arguments.join(u' ').toStdString();
        EXPECT_EQ(text(result.err), "dialtrim-report: " + says);
    }
}

// ClosedPipe leaves stdoutFile empty, so no file redirect happens and only the pipe set up in the
// child applies. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnwritableOutput,
    testing::Values(UnwritableCase{"FullDisk", u"/dev/full"_s, false, "No space left on device"},
                    UnwritableCase{"ClosedPipe", {}, true, "Broken pipe"}),
    [](const testing::TestParamInfo<UnwritableCase> &info) { return std::string(info.param.name); });

struct RefusalCase
{
    const char *name;
    QStringList arguments; // "<tree>" stands for a temporary folder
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
    // HOME and WINEPREFIX both point into this tree, so neither program reads the tester's own
    // settings. The tree holds a plain file, an empty folder and a prefix with only drive_c.
    TempTree tree{{{u"a-file"_s, "x"}, {u"empty/"_s, {}}, {u"prefix/drive_c/"_s, {}}}};
    QStringList arguments = GetParam().arguments;
    // replaceInStrings also replaces inside longer strings, so "--prefix=<tree>/a-file" stays one
    // argument holding the real path.
    arguments.replaceInStrings(u"<tree>"_s, tree.root());
    for (const auto &[program, name] : {std::pair{kDialtrim, "dialtrim: "}, std::pair{kReport, "dialtrim-report: "}}) {
        const ProgramRun result = run({.program = program, .arguments = arguments, .home = tree.root(), .winePrefix = tree.path(u"prefix"_s)});
        // Exit code 2 marks a refusal, unlike the 1 that an output failure gives.
        EXPECT_EQ(result.exitCode, 2) << name << text(result.err);
        EXPECT_TRUE(result.out.isEmpty()) << text(result.out);
        EXPECT_TRUE(result.err.startsWith(name)) << text(result.err);
        QString says = QString::fromUtf8(GetParam().says);
        says.replace(u"<tree>"_s, tree.root());
        EXPECT_TRUE(result.err.contains(says.toUtf8())) << text(result.err);
        // Both values are bools, so the usage text must appear exactly when withUsage is set: for
        // option-syntax errors and not for a bad prefix.
        EXPECT_EQ(result.err.contains("usage: "), GetParam().withUsage) << text(result.err);
    }
}

// PrefixWithoutFolder and PrefixEmpty expect the same message, once for the separate form of
// --prefix and once for the "=" form; the empty folder in PrefixIsNoPrefix holds none of the three
// markers.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{"UnknownOption", {u"--bogus"_s}, "unknown option --bogus", true},
        RefusalCase{"PrefixWithoutFolder", {u"--prefix"_s}, "--prefix needs a folder", true},
        RefusalCase{"PrefixEmpty", {u"--prefix="_s}, "--prefix needs a folder", true},
        RefusalCase{"PrefixMissing", {u"--prefix"_s, u"<tree>/nowhere"_s},
                    "Cannot use the Wine prefix <tree>/nowhere: No such folder", false},
        RefusalCase{"PrefixIsAFile", {u"--prefix=<tree>/a-file"_s},
                    "Cannot use the Wine prefix <tree>/a-file: Not a folder", false},
        RefusalCase{"PrefixIsNoPrefix", {u"--prefix"_s, u"<tree>/empty"_s},
                    "Cannot use the Wine prefix <tree>/empty: Not a Wine prefix: it holds no system.reg, drive_c or "
                    "dosdevices",
                    false}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// Any plain argument is refused with exit code 2, and the message quotes the argument back.
TEST(CommandLine, DialtrimTakesNoFolder)
{
    const ProgramRun result = run({.program = kDialtrim, .arguments = {u"C:\\FS98"_s}});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains("dialtrim: no folder or other argument is taken: C:\\FS98")) << text(result.err);
}

} // namespace
