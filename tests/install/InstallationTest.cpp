/*
 * Checks IsFS98Dir, which takes a folder as an installation when it holds FLTSIM98.EXE as a
 * visible file next to entries named GAUGES and AIRCRAFT, compared without regard to case. Each
 * marker case is built below C:\FS98 in a temporary tree and asked three ways: as a plain Windows
 * path, with a trailing backslash, and through a FakeDir holding the path in lower case. Two
 * further tests show that a hidden program file and a folder that cannot be listed both give false
 * rather than an error.
 */
#include "InstallationFixture.h"

#include "install/Installation.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/WinFileSystem.h"

#include "Fixtures.h"
#include "TempTree.h"
#include "TestFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace GauModule;
using namespace installation;

namespace {

// A path in ASCII lower case, as a user might type it.
std::u16string lowerAscii(std::u16string text)
{
    // Only A to Z change, so the comparison the lookup makes must itself ignore ASCII case for the
    // FakeDir form to pass.
    for (char16_t &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    }
    return text;
}

struct MarkerCase
{
    const char *name;
    std::vector<TempTree::Entry> entries; // below drive C:\FS98
    bool expected;
};

void PrintTo(const MarkerCase &c, std::ostream *os)
{
    *os << c.name;
}

class IsFS98DirTest : public testing::TestWithParam<MarkerCase>
{
};

// The three calls must agree; a trailing backslash or a lower-cased path through a DirView must
// not change the answer.
TEST_P(IsFS98DirTest, LooksForTheThreeMarkers)
{
    TestFileSystem files;
    files.tree().makeFolder(files.inTree("FS98"));
    files.add(fixtures::under("FS98", GetParam().entries));
    const std::u16string folder = files.windows("FS98");
    EXPECT_EQ(IsFS98Dir(files.fs(), folder), GetParam().expected);
    EXPECT_EQ(IsFS98Dir(files.fs(), folder + u'\\'), GetParam().expected);
    EXPECT_EQ(IsFS98Dir(files.fs(), FakeDir(lowerAscii(folder))), GetParam().expected);
}

// Upper-case names here and lower-case ones in kBareInstallation cover both spellings of the
// markers.
const TempTree::Entry kExe{"FLTSIM98.EXE", "MZ"};
const TempTree::Entry kGauges{"Gauges/", {}};
const TempTree::Entry kAircraft{"AIRCRAFT/", {}};

// GAUGES and AIRCRAFT may be plain files, but the program must be a file, and names that only
// start like the markers do not count.
INSTANTIATE_TEST_SUITE_P(
    Markers, IsFS98DirTest,
    testing::Values(
        MarkerCase{"installation", {kExe, kGauges, kAircraft}, true},
        MarkerCase{"no_exe", {kGauges, kAircraft}, false},
        MarkerCase{"no_gauges", {kExe, kAircraft}, false},
        MarkerCase{"no_aircraft", {kExe, kGauges}, false},
        MarkerCase{"empty", {}, false},
        MarkerCase{"exe_is_a_folder", {{"fltsim98.exe/", {}}, kGauges, kAircraft}, false},
        MarkerCase{"files_named_gauges_and_aircraft", {kExe, {"gauges", "x"}, {"aircraft", "x"}}, true},
        MarkerCase{"lookalike_names", {{"fltsim98.exe.bak", "MZ"}, {"gauges2/", {}}, kAircraft}, false}),
    [](const testing::TestParamInfo<MarkerCase> &info) { return std::string(info.param.name); });

// C:\FS98 holding its three markers alone, the program's name in lower case.
const std::vector<TempTree::Entry> kBareInstallation{{"FS98/fltsim98.exe", "MZ"}, {"FS98/GAUGES/", {}}, {"FS98/AIRCRAFT/", {}}};

TEST(IsFS98Dir, HiddenExeIsNoMarker)
{
    TestFileSystem files;
    files.add(kBareInstallation);
    // The program file gets the stored attributes "0x2", which the test treats as hidden; where
    // the file system cannot store extended attributes the test is skipped.
    if (!files.tree().storeAttributes(files.inTree("FS98/fltsim98.exe"), "0x2"))
        GTEST_SKIP() << "no user extended attributes here";
    EXPECT_FALSE(IsFS98Dir(files.fs(), files.windows("FS98")));
}

TEST(IsFS98Dir, UnreadableFolderIsNoInstallationAndAllThreeAreTried)
{
    TestFileSystem files;
    files.add(kBareInstallation);
    int lists = 0;
    // Every listing fails with EACCES while other operations pass; the result must be false
    // without a throw, and at least three listings show that one failure does not stop the
    // remaining marker checks.
    platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view) {
        if (op != platform::FileOp::List)
            return 0;
        ++lists;
        return EACCES;
    });
    bool result = true;
    EXPECT_NO_THROW(result = IsFS98Dir(files.fs(), files.windows("FS98")));
    EXPECT_FALSE(result);
    EXPECT_GE(lists, 3);
}

} // namespace
