#include "install/DirView.h"
#include "install/Installation.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/WinFileSystem.h"
#include "platform/wine/WineRegistry.h"

#include "Fixtures.h"
#include "TempTree.h"
#include "TestFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace GauModule;

namespace {

using Texts = std::vector<std::u16string>;

const std::string kKey = fixtures::fs98Key();

// A directory list that remembers what it was told and can refuse.
class FakeDir : public DirView
{
public:
    explicit FakeDir(std::u16string path) : m_path(std::move(path)) {}
    [[nodiscard]] std::u16string path() const override { return m_path; }
    void setPath(std::u16string_view text) override
    {
        assigned.emplace_back(text);
        if (refuse)
            throw platform::PlatformError(u"open", text, u"Path not found");
        m_path = text;
    }
    Texts assigned;
    bool refuse = false;

private:
    std::u16string m_path;
};

struct RegCase
{
    const char *name;
    std::string reg; // body after the header; empty: no system.reg at all
    std::u16string expected;
};

void PrintTo(const RegCase &c, std::ostream *os)
{
    *os << c.name;
}

class GetFS98PathTest : public testing::TestWithParam<RegCase>
{
};

TEST_P(GetFS98PathTest, ReadsTheValueAsStored)
{
    TempTree tree;
    const std::string prefix = tree.makeWinePrefix();
    if (!GetParam().reg.empty())
        tree.writeFile("prefix/system.reg", fixtures::systemReg(GetParam().reg));
    EXPECT_EQ(GetFS98Path(platform::wine::WineRegistry::load(prefix)), GetParam().expected);
}

const std::string kLong = std::string(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Registry, GetFS98PathTest,
    testing::Values(
        RegCase{"plain", kKey + "\"Path\"=\"C:\\\\FS98\"\n", u"C:\\FS98"},
        RegCase{"trailing_backslash", kKey + "\"Path\"=\"C:\\\\FS98\\\\\"\n", u"C:\\FS98\\"},
        RegCase{"spaces_kept", kKey + "\"Path\"=\" D:\\\\Flight Sim  \"\n", u" D:\\Flight Sim  "},
        RegCase{"value_name_any_case", kKey + "\"PATH\"=\"C:\\\\FS98\"\n", u"C:\\FS98"},
        RegCase{"no_registry_file", std::string(), u""},
        RegCase{"key_missing", "[Software\\\\Other] 1\n\"Path\"=\"C:\\\\FS98\"\n", u""},
        RegCase{"value_missing", kKey + "\"Version\"=\"6.0\"\n", u""},
        RegCase{"value_empty", kKey + "\"Path\"=\"\"\n", u""},
        RegCase{"longer_than_254_bytes", kKey + "\"Path\"=\"C:\\\\" + kLong + "\"\n", u"C:\\" + platform::fromLatin1(kLong)},
        RegCase{"nothing_after_a_nul", kKey + "\"Path\"=\"C:\\\\FS98\\0junk\"\n", u"C:\\FS98"}),
    [](const testing::TestParamInfo<RegCase> &info) { return std::string(info.param.name); });

class SetStartDirTest : public testing::Test
{
protected:
    platform::wine::WineRegistry withPath(std::string_view recorded)
    {
        const std::string prefix = tree.makeWinePrefix();
        tree.writeFile("prefix/system.reg", fixtures::registryWithPath(recorded));
        return platform::wine::WineRegistry::load(prefix);
    }
    TempTree tree;
    FakeDir dir{u"C:\\"};
};

TEST_F(SetStartDirTest, AssignsTheRecordedFolder)
{
    SetStartDir(withPath("D:\\FS98"), dir);
    EXPECT_EQ(dir.assigned, Texts{u"D:\\FS98"});
    EXPECT_EQ(dir.path(), u"D:\\FS98");
}

TEST_F(SetStartDirTest, NothingRecordedAssignsNothing)
{
    SetStartDir(withPath(""), dir);
    EXPECT_TRUE(dir.assigned.empty());
}

TEST_F(SetStartDirTest, RefusedFolderIsIgnored)
{
    dir.refuse = true;
    EXPECT_NO_THROW(SetStartDir(withPath("C:\\Gone"), dir));
    EXPECT_EQ(dir.assigned.size(), 1u);
    EXPECT_EQ(dir.path(), u"C:\\");
}

// A registry that is there but cannot be read is a failure that GetFS98Path passes on, naming the
// file; the directory list then keeps its folder.
TEST_F(SetStartDirTest, UnreadableRegistryIsIgnored)
{
    const std::string prefix = tree.makeWinePrefix();
    const std::string systemReg = tree.makeFolder("prefix/system.reg");
    const platform::wine::WineRegistry registry = platform::wine::WineRegistry::load(prefix);
    try {
        (void)GetFS98Path(registry);
        ADD_FAILURE() << "read";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot open " + platform::fromUtf8(systemReg) + u": Is a directory");
    }
    EXPECT_NO_THROW(SetStartDir(registry, dir));
    EXPECT_TRUE(dir.assigned.empty());
    EXPECT_EQ(dir.path(), u"C:\\");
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

TEST_P(IsFS98DirTest, LooksForTheThreeMarkers)
{
    TestFileSystem files;
    files.tree().makeFolder(files.inTree("FS98"));
    files.add(fixtures::under("FS98", GetParam().entries));
    EXPECT_EQ(IsFS98Dir(files.fs(), u"C:\\FS98"), GetParam().expected);
    EXPECT_EQ(IsFS98Dir(files.fs(), u"C:\\FS98\\"), GetParam().expected);
    EXPECT_EQ(IsFS98Dir(files.fs(), FakeDir(u"c:\\fs98")), GetParam().expected);
}

const TempTree::Entry kExe{"FLTSIM98.EXE", "MZ"};
const TempTree::Entry kGauges{"Gauges/", {}};
const TempTree::Entry kAircraft{"AIRCRAFT/", {}};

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
    if (!files.tree().storeAttributes(files.inTree("FS98/fltsim98.exe"), "0x2"))
        GTEST_SKIP() << "no user extended attributes here";
    EXPECT_FALSE(IsFS98Dir(files.fs(), u"C:\\FS98"));
}

TEST(IsFS98Dir, DriveRootHasOneBackslash)
{
    TestFileSystem files;
    files.tree().add({{"d/fltsim98.exe", "MZ"}, {"d/gauges/", {}}, {"d/aircraft/", {}}});
    files.tree().addDrive('d', files.tree().path("d"));
    files.reopen();
    Texts paths;
    platform::ScopedFaultHook hook([&](platform::FileOp, std::u16string_view path) {
        paths.emplace_back(path);
        return 0;
    });
    EXPECT_TRUE(IsFS98Dir(files.fs(), u"D:\\"));
    for (const std::u16string &path : paths)
        EXPECT_EQ(path.find(u"\\\\"), std::u16string::npos) << platform::toUtf8(path);
}

TEST(IsFS98Dir, UnreadableFolderIsNoInstallationAndAllThreeAreTried)
{
    TestFileSystem files;
    files.add(kBareInstallation);
    int lists = 0;
    platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view) {
        if (op != platform::FileOp::List)
            return 0;
        ++lists;
        return EACCES;
    });
    bool result = true;
    EXPECT_NO_THROW(result = IsFS98Dir(files.fs(), u"C:\\FS98"));
    EXPECT_FALSE(result);
    EXPECT_GE(lists, 3);
}

} // namespace
