// The analysis run where only the Linux build can lay the case out: drives of the Wine prefix,
// links, and a sandbox that refuses calls.
#include "AnalysisRunFixture.h"
#include "Fixtures.h"
#include "Seccomp.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace analysisrun;

// A drive's root already ends in a backslash: it gets no second one.
TEST_F(AnalysisRun, InstallationAtADriveRoot)
{
    FixtureInstallation fixture;
    fixture.tree().add({{"fs98root/AIRCRAFT/panel.cfg", "gauge00=Compass,1"}, {"fs98root/GAUGES/Compass.GAU", "c"}});
    platform::WinFileSystem &fs = fixture.addDrive('d', "fs98root");
    RecordingMain rootMain(log, u"D:\\");
    GauModule::runAnalysis(fs, rootMain, progress, fields);
    EXPECT_EQ(fields.cPathFS98, u"D:\\");
    EXPECT_TRUE(holds(log.events(), u"text:D:\\AIRCRAFT\\"));
    EXPECT_EQ(rootMain.gauList, Texts{u"Compass"});
}

// An analysis reads: every file, unused, read-only, hidden or linked, stays exactly as it was.
TEST_F(AnalysisRun, ChangesNoFile)
{
    FixtureInstallation fixture({{"AIRCRAFT/Cessna/panel.cfg", "gauge00=Compass,1"},
                                 {"AIRCRAFT/.Hidden/panel.cfg", "gauge00=Clock,1"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.gau", "k"},
                                 {"GAUGES/Spare.GAU", "s"},
                                 {"GAUGES/Locked.gau", "l"},
                                 {"GAUGES/.Hidden.GAU", "h"}});
    fixture.setPermissions("GAUGES/Locked.gau", S_IRUSR);
    fixture.link(fixture.host("GAUGES/Spare.GAU"), "GAUGES/Linked.GAU");
    const std::string folder = fixture.host({});
    const std::vector<std::string> before = fixtures::snapshot(folder);
    run(fixture);
    EXPECT_EQ(fields.nGauToClean, 3);
    EXPECT_EQ(fixtures::snapshot(folder), before);
}

// Where a sandbox refuses the call that reads a file's hidden and system bits relative to its
// folder, they are read by path; where every way is refused, the analysis stops rather than list a
// hidden gauge as an ordinary one.
struct RefusedCallsCase
{
    const char *name;
    std::vector<long> refused;
    int error;
    std::string outcome; // the list of gauge files, or the failure
};

void PrintTo(const RefusedCallsCase &c, std::ostream *out)
{
    *out << c.name;
}

class AnalysisRunRefused : public AnalysisRun, public testing::WithParamInterface<RefusedCallsCase>
{
};

TEST_P(AnalysisRunRefused, NeverListsAHiddenGaugeAsAnOrdinaryOne)
{
    FixtureInstallation fixture({{"AIRCRAFT/Cessna/panel.cfg", "gauge00=Compass,1"},
                                 {"GAUGES/Compass.GAU", "c"},
                                 {"GAUGES/Clock.gau", "k"},
                                 {"GAUGES/Secret.GAU", "hidden"}});
    if (!fixture.storeAttributes("GAUGES/Secret.GAU", "0x2"))
        GTEST_SKIP() << "the file system refuses extended attributes here";
    const std::string outcome = runWithCallsRefused(GetParam().refused, GetParam().error, [&] {
        try {
            run(fixture);
        } catch (const platform::PlatformError &error) {
            return platform::toUtf8(error.message());
        }
        std::string names;
        for (const std::u16string &entry : entriesOf(GauModule::colGauFiles()))
            names += (names.empty() ? "" : " ") + platform::toUtf8(entry);
        return names;
    });
    EXPECT_EQ(outcome, GetParam().outcome);
    EXPECT_TRUE(fixture.exists("GAUGES/Secret.GAU"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalysisRunRefused,
    testing::Values(
        RefusedCallsCase{"NoneRefused", {}, EPERM, "*Clock Compass"},
        RefusedCallsCase{"RelativeReadNotPermitted", {getxattratCall()}, EPERM, "*Clock Compass"},
        RefusedCallsCase{"RelativeReadFailing", {getxattratCall()}, EIO, "*Clock Compass"},
        RefusedCallsCase{"EveryReadNotPermitted", {getxattratCall(), getxattrCall()}, EPERM,
                         "Cannot read attributes of C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg: Operation not permitted"},
        RefusedCallsCase{"EveryReadDenied", {getxattratCall(), getxattrCall()}, EACCES,
                         "Cannot read attributes of C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg: Permission denied"}),
    [](const testing::TestParamInfo<RefusedCallsCase> &info) { return std::string(info.param.name); });

