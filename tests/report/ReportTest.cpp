/*
 * Runs dialtrim-report's analysis against installations that ReportFixture lays out as C:\FS98 in
 * a temporary Wine prefix, then compares its exit code, standard output and standard error with
 * exact expectations. The fixture tables give panel files that name gauges in other letter cases,
 * with outer spaces, or that GAUGES lacks. The expected output marks unused gauges with "*" and
 * ends with a line giving the space they take. The text listing, --json and --why are checked, and
 * --why exits with 3 when no panel names the gauge. Further tests cover failures, with exit code 1
 * and nothing on standard output, usage errors with exit code 2, memory use on a huge panel,
 * permissions as an unprivileged user, and an unwritable standard output.
 */
#include "Fixtures.h"
#include "Launch.h"
#include "ProgramRun.h"
#include "TempTree.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// An installation C:\FS98 in a Wine-style prefix.
class ReportFixture
{
public:
    // The prefix is made first, and the entries are then placed below prefix/drive_c/FS98, which
    // the prefix names C:\FS98.
    explicit ReportFixture(const std::vector<TempTree::Entry> &entries)
    {
        m_prefix = m_tree.makeWinePrefix();
        m_tree.add(fixtures::under(u"prefix/drive_c/FS98"_s, entries));
    }
    // Without a name, this gives the host path of the installation folder itself.
    [[nodiscard]] QString host(const QString &name = QString()) const { return m_tree.path(u"prefix/drive_c/FS98/"_s + name); }
    [[nodiscard]] const QString &prefix() const { return m_prefix; }
    // Opens the tree to everyone so that a program run as another user can reach it.
    void openToEveryone() { m_tree.openToEveryone(); }
    [[nodiscard]] TempTree &tree() { return m_tree; }
    // Records `path` as the installation the way a 64-bit prefix keeps it for a 32-bit program.
    void recordInstallation(const QString &path)
    {
        // Overwrites the prefix's system.reg with a registry that records path.
        m_tree.writeFile(u"prefix/system.reg"_s, fixtures::registryWithPath(path, fixtures::WineArch::Win64));
    }

private:
    TempTree m_tree;
    QString m_prefix;
};

// The report runs with prefix as its Wine prefix; an empty prefix is passed on as given.
ProgramRun runReport(const QString &prefix, const QStringList &arguments)
{
    return runInPrefix(QString::fromUtf8(DIALTRIM_REPORT_PROGRAM), prefix, arguments);
}

// The panels name Compass, COMPASS and alt_main in other letter cases, so Compass.gau and
// ALT_MAIN.GAU count as used. Clock.GAU (3000 bytes) and Zulu.GAU (2000 bytes) are named by no
// panel, so they are the two unused gauges.
const std::vector<TempTree::Entry> kInstallation{
    {u"FLTSIM98.EXE"_s, "exe"},
    {u"AIRCRAFT/Cessna/panel.cfg"_s, "[Window00]\r\ngauge00=Compass, 1, 1\r\ngauge01=D\xc3\xa9j\xc3\xa0,2\r\n"},
    {u"AIRCRAFT/Cessna/Deep/Panel.cfg"_s, "gauge00=alt_main,1\ngauge01=COMPASS,1\n"},
    {u"GAUGES/Compass.gau"_s, "c"},
    {u"GAUGES/Clock.GAU"_s, QByteArray(3000, 'k')},
    {u"GAUGES/ALT_MAIN.GAU"_s, "a"},
    {u"GAUGES/d\u00e9j\u00e0.GAU"_s, "d"},
    {u"GAUGES/Zulu.GAU"_s, QByteArray(2000, 'z')},
};

// The installation as the report names it: C:\FS98, unless it is read through another drive.
QJsonObject expectedJson(const QString &installation = u"C:\\FS98"_s)
{
    // The panel paths in "panels" are Windows paths below the installation as it was named.
    const QString cessna = installation + u"\\AIRCRAFT\\Cessna\\"_s;
    // "used" spells names as a panel does, and "files" as GAUGES does, with "*" on the unused
    // ones. The space comes from those two files: 3000 + 2000 = 5000 bytes, and 5000 / 1024 is
    // about 4.9, shown as 4 Kb.
    return QJsonObject{
        {u"used"_s, QJsonArray{u"alt_main"_s, u"COMPASS"_s, u"D\u00e9j\u00e0"_s}},
        {u"files"_s, QJsonArray{u"ALT_MAIN"_s, u"*Clock"_s, u"Compass"_s, u"d\u00e9j\u00e0"_s, u"*Zulu"_s}},
        {u"count"_s, 2},
        {u"space"_s, u"If you will delete unused gauges, you will free up to 4 Kb"_s},
        {u"missing"_s, QJsonArray{}},
        {u"panels"_s, QJsonObject{{u"alt_main"_s, QJsonArray{cessna + u"Deep\\Panel.cfg"_s}},
                                  {u"COMPASS"_s, QJsonArray{cessna + u"Deep\\Panel.cfg"_s, cessna + u"panel.cfg"_s}},
                                  {u"D\u00e9j\u00e0"_s, QJsonArray{cessna + u"panel.cfg"_s}}}},
    };
}

std::string jsonText(const QJsonObject &object)
{
    // Compact text of the object is compared, so a mismatch prints both whole; QJsonObject keeps
    // its keys sorted, which makes the text comparable.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The parameter is the folder argument, where "<host>" stands for the installation's host path.
class ReportFolderForms : public testing::TestWithParam<const char *>
{
};

// The same installation named as a Windows path (any case, with or without the backslash) or a host path.
TEST_P(ReportFolderForms, JsonIsExactlyTheAnalysis)
{
    const ReportFixture fixture(kInstallation);
    QString folder = QString::fromUtf8(GetParam());
    folder.replace(u"<host>"_s, fixture.host());
    const ProgramRun result = runReport(fixture.prefix(), {u"--json"_s, folder});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty());
    // The JSON must be exactly one line, ending in a newline.
    ASSERT_TRUE(result.out.endsWith('\n'));
    EXPECT_EQ(result.out.count('\n'), 1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    EXPECT_EQ(jsonText(document.object()), jsonText(expectedJson()));
}

// The forms are Windows paths with and without a trailing backslash and in another letter case,
// and the host path with and without a trailing slash.
INSTANTIATE_TEST_SUITE_P(Forms, ReportFolderForms, testing::Values("C:\\FS98", "c:\\fs98\\", "<host>", "<host>/"));

TEST(Report, HostPathOutsideEveryDriveIsReadThroughARootDrive)
{
    const ReportFixture fixture(kInstallation);
    // The prefix does not exist, so its drives cannot name the host path.
    const ProgramRun result = runReport(fixture.prefix() + u"/missing"_s, {u"--json"_s, fixture.host()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The installation is expected through C: mapped to the root: for a host path
    // /tmp/t/prefix/drive_c/FS98, that gives C:\tmp\t\prefix\drive_c\FS98.
    const QString throughRoot = u"C:"_s + QDir::cleanPath(fixture.host()).replace(u'/', u'\\');
    EXPECT_EQ(jsonText(QJsonDocument::fromJson(result.out).object()), jsonText(expectedJson(throughRoot)));
}

TEST(Report, TextListsTheGaugesAsTheWindowSortsThem)
{
    const ReportFixture fixture(kInstallation);
    const ProgramRun result = runReport(fixture.prefix(), {u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // In the expected text, the unused gauges, marked, come before the others, and the space line
    // comes last.
    EXPECT_EQ(QString::fromUtf8(result.out), u"*Clock\n*Zulu\nALT_MAIN\nCompass\nd\u00e9j\u00e0\n"
                                             u"If you will delete unused gauges, you will free up to 4 Kb\n"_s);
}

// Panels that name a gauge GAUGES lacks. " Radio.GAU" answers to Radio, as the marking has it.
const std::vector<TempTree::Entry> kBrokenPanels{
    {u"FLTSIM98.EXE"_s, "exe"},
    {u"AIRCRAFT/Cessna/panel.cfg"_s, "gauge00=Compass,1\r\ngauge01=Ghost,1\r\ngauge02=compass,2\r\n"},
    {u"AIRCRAFT/Piper/panel.cfg"_s, "gauge00=GHOST,1\r\ngauge01=Radio,1\r\ngauge02=Odd \"q\" \\ \t x,1\r\n"},
    {u"GAUGES/Compass.gau"_s, "c"},
    {u"GAUGES/ Radio.GAU"_s, "r"},
    {u"GAUGES/Zulu.GAU"_s, QByteArray(2048, 'z')},
};

TEST(Report, MissingGaugesFollowTheSpaceTextUnderAHeading)
{
    const ReportFixture fixture(kBrokenPanels);
    ProgramRun result = runReport(fixture.prefix(), {u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The missing names follow a blank line and a heading, after the space line, each spelled as a
    // panel first wrote it.
    EXPECT_EQ(QString::fromUtf8(result.out), u" Radio\n*Zulu\nCompass\n"
                                             u"If you will delete unused gauges, you will free up to 2 Kb\n"
                                             u"\nGauges that panels name but GAUGES lacks:\nGhost\nOdd \"q\" \\ \t x\n"_s);

    result = runReport(fixture.prefix(), {u"--json"_s, u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(result.out).object();
    const QString odd = u"Odd \"q\" \\ \t x"_s; // written with JSON's escapes
    // The odd name must come back equal after going through JSON's escapes.
    EXPECT_EQ(report.value(u"missing"_s).toArray(), (QJsonArray{u"Ghost"_s, odd}));
    const QString cessna = u"C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg"_s;
    const QString piper = u"C:\\FS98\\AIRCRAFT\\Piper\\panel.cfg"_s;
    // "panels" maps each name a panel uses, including the missing ones, to the panel files that
    // name it. Compass and compass share one panel, so Cessna appears once.
    EXPECT_EQ(jsonText(report.value(u"panels"_s).toObject()),
              jsonText(QJsonObject{{u"Compass"_s, QJsonArray{cessna}},
                                   {u"Ghost"_s, QJsonArray{cessna, piper}},
                                   {u"Radio"_s, QJsonArray{piper}},
                                   {odd, QJsonArray{piper}}}));
}

// exitCode, out and err are compared exactly.
struct WhyCase
{
    const char *name;
    QStringList arguments;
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

// The panel files one a line, in the order read; none is a plain answer with a status of its own.
TEST_P(ReportWhy, NamesThePanelFilesOrSaysNoneDoes)
{
    const ReportFixture fixture(kBrokenPanels);
    const ProgramRun result = runReport(fixture.prefix(), GetParam().arguments);
    // The exit code is 0 when a panel names the gauge, 3 when none does, and 1 when the folder
    // cannot be analysed.
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err.toStdString();
    EXPECT_EQ(result.out.toStdString(), GetParam().out);
    EXPECT_EQ(result.err.toStdString(), GetParam().err);
}

// --why is placed before or after the folder, and also written as --why=. The name is matched in
// another letter case, and with an outer space as in " Radio". An unused gauge and an unknown name
// each get their own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportWhy,
    testing::Values(
        WhyCase{"UsedGauge", {u"--why"_s, u"compass"_s, u"C:\\FS98"_s}, 0, "C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg\n", ""},
        WhyCase{"MissingGauge", {u"C:\\FS98"_s, u"--why=ghost"_s}, 0,
                "C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg\nC:\\FS98\\AIRCRAFT\\Piper\\panel.cfg\n", ""},
        WhyCase{"NameWithOuterSpaces", {u"--why"_s, u" Radio"_s, u"C:\\FS98"_s}, 0, "C:\\FS98\\AIRCRAFT\\Piper\\panel.cfg\n", ""},
        WhyCase{"UnusedGauge", {u"--why"_s, u"zulu"_s, u"C:\\FS98"_s}, 3, "",
                "dialtrim-report: no panel file names the gauge zulu: it is unused, and a clean deletes it\n"},
        WhyCase{"UnknownGauge", {u"--why"_s, u"Nowhere"_s, u"C:\\FS98"_s}, 3, "",
                "dialtrim-report: no panel file names the gauge Nowhere, and GAUGES holds no gauge of that name\n"},
        WhyCase{"NotAnInstallation", {u"--why"_s, u"compass"_s, u"C:\\FS98\\GAUGES"_s}, 1, "",
                "dialtrim-report: Cannot analyse C:\\FS98\\GAUGES: Invalid Flight Simulator 98 directory\n"}),
    [](const testing::TestParamInfo<WhyCase> &info) { return std::string(info.param.name); });

// Gauge files with outer spaces: --why says a clean deletes a gauge exactly when the marking marks
// it, comparing names as the marking does, without their outer spaces.
const std::vector<TempTree::Entry> kSpacedGauges{
    {u"FLTSIM98.EXE"_s, "exe"},
    {u"AIRCRAFT/Cessna/panel.cfg"_s, "gauge00=Radio,1\r\n"},
    {u"GAUGES/Clock .GAU"_s, "k"},
    {u"GAUGES/ Radio.GAU"_s, "r"},
    {u"GAUGES/ Zulu .GAU"_s, "z"},
};

class ReportWhySpaced : public testing::TestWithParam<WhyCase>
{
};

TEST_P(ReportWhySpaced, SaysUnusedExactlyWhenMarked)
{
    const ReportFixture fixture(kSpacedGauges);
    const ProgramRun marks = runReport(fixture.prefix(), {u"C:\\FS98"_s});
    // This is the baseline: " Radio" stays unmarked because the panel names Radio, while "Clock "
    // and " Zulu " are marked. Their two bytes round down to 0 Kb.
    ASSERT_EQ(marks.out.toStdString(), " Radio\n* Zulu \n*Clock \n"
                                      "If you will delete unused gauges, you will free up to 0 Kb\n");
    const ProgramRun result = runReport(fixture.prefix(), GetParam().arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err.toStdString();
    EXPECT_EQ(result.out.toStdString(), GetParam().out);
    EXPECT_EQ(result.err.toStdString(), GetParam().err);
}

// A --why name is compared without its outer spaces, just as the marking compares names; an inner
// space still makes a different name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportWhySpaced,
    testing::Values(
        WhyCase{"TrailingSpaceInTheFile", {u"--why"_s, u"Clock"_s, u"C:\\FS98"_s}, 3, "",
                "dialtrim-report: no panel file names the gauge Clock: it is unused, and a clean deletes it\n"},
        WhyCase{"AsTheFileIsNamed", {u"--why"_s, u"CLOCK "_s, u"C:\\FS98"_s}, 3, "",
                "dialtrim-report: no panel file names the gauge CLOCK : it is unused, and a clean deletes it\n"},
        WhyCase{"SpacesOnBothSides", {u"--why"_s, u"zulu"_s, u"C:\\FS98"_s}, 3, "",
                "dialtrim-report: no panel file names the gauge zulu: it is unused, and a clean deletes it\n"},
        WhyCase{"UsedDespiteItsSpace", {u"--why"_s, u"radio"_s, u"C:\\FS98"_s}, 0, "C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg\n", ""},
        WhyCase{"InnerSpaceIsNoOuterOne", {u"--why"_s, u"Clo ck"_s, u"C:\\FS98"_s}, 3, "",
                "dialtrim-report: no panel file names the gauge Clo ck, and GAUGES holds no gauge of that name\n"}),
    [](const testing::TestParamInfo<WhyCase> &info) { return std::string(info.param.name); });

// extra is the whole installation for the case, not kInstallation, and says is a text the error
// must contain.
struct FailureCase
{
    const char *name;
    std::vector<TempTree::Entry> extra;
    QString folder;
    const char *says;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportFailure : public testing::TestWithParam<FailureCase>
{
};

TEST_P(ReportFailure, MessageOnStandardErrorAndNothingOnStandardOutput)
{
    // Every failure must exit with 1, write nothing on standard output and start its message with
    // the program's prefix.
    const ReportFixture fixture(GetParam().extra);
    const ProgramRun result = runReport(fixture.prefix(), {u"--json"_s, GetParam().folder});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_TRUE(result.err.startsWith("dialtrim-report: ")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(GetParam().says)) << result.err.toStdString();
}

// A missing folder is named in the message, and a folder without FLTSIM98.EXE is not an
// installation. "?" cannot stand in a Windows name, so the message must name the folder Who? as a
// Windows path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFailure,
    testing::Values(FailureCase{"MissingFolder", {}, u"C:\\Nowhere"_s, "C:\\Nowhere"},
                    FailureCase{"NotAnInstallation", {{u"GAUGES/Clock.GAU"_s, "k"}}, u"C:\\FS98"_s,
                                "Invalid Flight Simulator 98 directory"},
                    // A folder the listing shows but no Windows program can enter: the scan stops rather
                    // than pass over the panels in it.
                    FailureCase{"AircraftFolderWineCannotEnter",
                                {{u"FLTSIM98.EXE"_s, "x"},
                                 {u"GAUGES/Clock.GAU"_s, "k"},
                                 {u"AIRCRAFT/A/panel.cfg"_s, "gauge00=Clock,1"},
                                 {u"AIRCRAFT/Who?/panel.cfg"_s, "gauge00=Other,1"}},
                                u"C:\\FS98"_s, "C:\\FS98\\AIRCRAFT\\Who?\\"}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// Both case twins of the aircraft folder count: a panel in either keeps its gauge.
TEST(Report, AircraftFoldersDifferingInCaseAreBothScanned)
{
    // Aircraft and aircraft are two host folders, and each holds one panel; Spare is named by
    // neither.
    const ReportFixture fixture({{u"FLTSIM98.EXE"_s, "x"},
                                 {u"GAUGES/Clock.GAU"_s, "k"},
                                 {u"GAUGES/Other.GAU"_s, "o"},
                                 {u"GAUGES/Spare.GAU"_s, "s"},
                                 {u"Aircraft/A/panel.cfg"_s, "gauge00=Clock,1"},
                                 {u"aircraft/B/panel.cfg"_s, "gauge00=Other,1"}});
    // Clock and Other both count as used, so only Spare is marked.
    const ProgramRun result = runReport(fixture.prefix(), {u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out), u"*Spare\nClock\nOther\nIf you will delete unused gauges, you will free up to 0 Kb\n"_s);
}

// A panel file of a gigabyte in one line, as a sparse file: it is streamed, not held, and the line
// after it still counts.
TEST(Report, HugePanelFileTakesLittleMemory)
{
    const ReportFixture fixture(kInstallation);
    // resize makes the file sparse, so the gigabyte takes no disk space; the only bytes written
    // are the line after it.
    QFile panel(fixture.host(u"AIRCRAFT/Huge/panel.cfg"_s));
    ASSERT_TRUE(QDir().mkpath(fixture.host(u"AIRCRAFT/Huge"_s)));
    ASSERT_TRUE(panel.open(QIODevice::WriteOnly));
    ASSERT_TRUE(panel.resize(qint64(1) << 30));
    ASSERT_TRUE(panel.seek(panel.size()));
    ASSERT_GT(panel.write("\r\ngauge00=Zulu,1\r\n"), 0);
    panel.close();

    // Zulu is named only after the gigabyte, so finding it among the used gauges shows the whole
    // file was read.
    const ProgramRun result = runReport(fixture.prefix(), {u"--json"_s, u"C:\\FS98"_s});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(result.out).object();
    EXPECT_TRUE(report.value(u"used"_s).toArray().contains(u"Zulu"_s));
    struct rusage usage {};
    // RUSAGE_CHILDREN reports the largest peak of the waited-for children, in kilobytes on Linux.
    // It must stay under 100 MiB, a tenth of the file.
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak resident kilobytes of dialtrim-report";
}

// Permissions do not stop root: the program then runs as an unprivileged user, from a copy that
// user can reach wherever the build lies.
TEST(Report, UnreadableFolderFails)
{
    ReportFixture fixture(kInstallation);
    // The copy sits inside the tree that is opened to everyone, so the unprivileged user can run
    // it.
    const QString program = fixture.host(u"dialtrim-report"_s);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(DIALTRIM_REPORT_PROGRAM), program));
    fixture.openToEveryone();
    // Removing every permission from Cessna makes its panel unreadable to anyone but root.
    QFile::setPermissions(fixture.host(u"AIRCRAFT/Cessna"_s), {});
    ProgramRun result;
    // The lambda's return value becomes the outcome, and each value is explained in the message
    // below.
    const int outcome = runUnprivileged([&] {
        result = runInPrefix(program, fixture.prefix(), {u"--json"_s, u"C:\\FS98"_s});
        if (result.exitCode != 1 || !result.out.isEmpty())
            return 1;
        return result.err.contains("C:\\FS98\\AIRCRAFT\\Cessna") && result.err.contains("Permission denied") ? 0 : 2;
    });
    // The owner's permissions are given back before the check, so a failed expectation still
    // leaves the folder as it was.
    QFile::setPermissions(fixture.host(u"AIRCRAFT/Cessna"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(outcome, 0) << "1: wrong exit or output, 2: wrong message, -1: could not run as another user; "
                          << result.err.toStdString();
}

TEST(Report, WithoutFolderAnalysesTheRecordedInstallation)
{
    ReportFixture fixture(kInstallation);
    fixture.recordInstallation(u"C:\\FS98"_s);
    // No FOLDER is given, so the installation must come from the registry, with the same result as
    // naming C:\FS98.
    const ProgramRun result = runReport(fixture.prefix(), {u"--json"_s});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(result.out).toJson(QJsonDocument::Compact).toStdString(), jsonText(expectedJson()));
}

TEST(Report, WithoutFolderOrRecordedInstallationFails)
{
    const ReportFixture fixture(kInstallation);
    // There is neither a FOLDER argument nor a record in the registry.
    const ProgramRun result = runReport(fixture.prefix(), {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("No Flight Simulator 98 installation is recorded")) << result.err.toStdString();
}

// A host folder no drive can name must fail, not quietly stand in for some other folder.
TEST(Report, HostFolderWithoutWindowsNameFails)
{
    TempTree tree;
    const QString prefix = tree.makeWinePrefix();
    // "?" in a folder name keeps this host path from being written as a Windows path.
    tree.add({{u"odd?name/FS98/FLTSIM98.EXE"_s, "x"}, {u"odd?name/FS98/GAUGES/Clock.GAU"_s, "k"},
              {u"odd?name/FS98/AIRCRAFT/"_s, {}}});
    const ProgramRun result = runReport(prefix, {u"--json"_s, tree.path(u"odd?name/FS98"_s)});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("cannot be named as a Windows path")) << result.err.toStdString();
}

// Taken from "/", the relative path would name the installation itself.
TEST(Report, RelativeFolderIsRefusedWhileTheCurrentFolderIsGone)
{
    ReportFixture fixture(kInstallation);
    // The canonical path without its leading "/" names the installation only when it is taken from
    // the root.
    const QString relative = QFileInfo(fixture.host()).canonicalFilePath().mid(1);
    // The folder named gone is passed as goneFolder.
    const ProgramRun result = run({.program = QString::fromUtf8(DIALTRIM_REPORT_PROGRAM), .arguments = {u"--json"_s, relative},
                                   .winePrefix = fixture.prefix(), .goneFolder = fixture.tree().makeFolder(u"gone"_s)});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.err), u"dialtrim-report: Cannot open "_s + relative
                                                 + u": The current folder is gone, so a relative path names nothing\n"_s);
}

// A script must learn that what it reads is cut short.
TEST(Report, OutputThatCannotBeWrittenFails)
{
    const ReportFixture fixture(kInstallation);
    // Both the JSON and the text output must fail on /dev/full with the same message.
    for (const QStringList &arguments : {QStringList{u"--json"_s, u"C:\\FS98"_s}, QStringList{u"C:\\FS98"_s}}) {
        const ProgramRun result = run({.program = QString::fromUtf8(DIALTRIM_REPORT_PROGRAM), .arguments = arguments,
                                       .winePrefix = fixture.prefix(), .stdoutFile = u"/dev/full"_s});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err.toStdString(), "dialtrim-report: Cannot write standard output: No space left on device\n");
    }
}

struct UsageCase
{
    const char *name;
    QStringList arguments;
    // When says is empty, only the prefix of the message is checked.
    const char *says = ""; // the reason given, when the case names one
};

void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportUsage : public testing::TestWithParam<UsageCase>
{
};

TEST_P(ReportUsage, WrongUsageExitsWithTwo)
{
    // No prefix is given, so the usage error must arise without any prefix.
    const ProgramRun result = runReport(QString(), GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("usage: dialtrim-report [--json] [FOLDER]"));
    EXPECT_TRUE(result.err.startsWith(QByteArray("dialtrim-report: ") + GetParam().says)) << result.err.toStdString();
}

// --clean --yes without a folder gets the report's usage. The remaining cases give an unknown
// option, two folders, --why with no name or an empty name, and --why with --json or --clean.
INSTANTIATE_TEST_SUITE_P(Cases, ReportUsage,
                         testing::Values(UsageCase{"CleanWithoutFolder", {u"--clean"_s, u"--yes"_s}},
                                         UsageCase{"UnknownOption", {u"--bogus"_s, u"C:\\FS98"_s}},
                                         UsageCase{"TwoFolders", {u"C:\\A"_s, u"C:\\B"_s}},
                                         UsageCase{"WhyWithoutName", {u"--why"_s}, "--why needs a gauge name"},
                                         UsageCase{"WhyEmpty", {u"--why="_s, u"C:\\FS98"_s}, "--why needs a gauge name"},
                                         UsageCase{"WhyWithJson", {u"--why"_s, u"Clock"_s, u"--json"_s},
                                                   "--json does not go with --why"},
                                         UsageCase{"WhyWithClean", {u"--clean"_s, u"--yes"_s, u"--why"_s, u"Clock"_s, u"C:\\FS98"_s},
                                                   "--clean and --why do not go together"}),
                         [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

} // namespace
