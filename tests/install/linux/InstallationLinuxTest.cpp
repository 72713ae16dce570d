// The installation lookup in a Wine prefix's registry (system.reg), and drives of the prefix.
#include "InstallationFixture.h"

#include "install/Installation.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/WineRegistry.h"

#include "Fixtures.h"
#include "TempTree.h"
#include "TestFileSystem.h"

#include <gtest/gtest.h>

using namespace GauModule;
using namespace installation;

namespace {

const std::string kKey = fixtures::fs98Key();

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

} // namespace
