#include "install/DirView.h"
#include "install/Installation.h"

#include "platform/DriveMap.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include "Fixtures.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/xattr.h>

#include <cerrno>

using namespace Qt::StringLiterals;

using namespace GauModule;

namespace {

const QByteArray kKey = fixtures::fs98Key();

// A directory list that remembers what it was told and can refuse.
class FakeDir : public DirView
{
public:
    explicit FakeDir(QString path) : m_path(std::move(path)) {}
    [[nodiscard]] QString path() const override { return m_path; }
    void setPath(const QString &text) override
    {
        assigned << text;
        if (refuse)
            throw platform::PlatformError(u"open"_s, text, u"Path not found"_s);
        m_path = text;
    }
    QStringList assigned;
    bool refuse = false;

private:
    QString m_path;
};

struct RegCase
{
    const char *name;
    QByteArray reg; // body after the header; empty: no system.reg at all
    QString expected;
};

class GetFS98PathTest : public testing::TestWithParam<RegCase>
{
};

TEST_P(GetFS98PathTest, ReadsTheValueAsStored)
{
    TempTree tree;
    const QString prefix = tree.makeWinePrefix();
    if (!GetParam().reg.isEmpty())
        tree.writeFile(u"prefix/system.reg"_s, fixtures::systemReg(GetParam().reg));
    EXPECT_EQ(GetFS98Path(platform::DriveMap::fromPrefix(prefix)), GetParam().expected);
}

const QByteArray kLong = QByteArray(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Registry, GetFS98PathTest,
    testing::Values(
        RegCase{"plain", kKey + "\"Path\"=\"C:\\\\FS98\"\n", u"C:\\FS98"_s},
        RegCase{"trailing_backslash", kKey + "\"Path\"=\"C:\\\\FS98\\\\\"\n", u"C:\\FS98\\"_s},
        RegCase{"spaces_kept", kKey + "\"Path\"=\" D:\\\\Flight Sim  \"\n", u" D:\\Flight Sim  "_s},
        RegCase{"value_name_any_case", kKey + "\"PATH\"=\"C:\\\\FS98\"\n", u"C:\\FS98"_s},
        RegCase{"no_registry_file", QByteArray(), QString()},
        RegCase{"key_missing", "[Software\\\\Other] 1\n\"Path\"=\"C:\\\\FS98\"\n", QString()},
        RegCase{"value_missing", kKey + "\"Version\"=\"6.0\"\n", QString()},
        RegCase{"value_empty", kKey + "\"Path\"=\"\"\n", QString()},
        RegCase{"longer_than_254_bytes", kKey + "\"Path\"=\"C:\\\\" + kLong + "\"\n",
                u"C:\\"_s + QString::fromLatin1(kLong)},
        RegCase{"nothing_after_a_nul", kKey + "\"Path\"=\"C:\\\\FS98\\0junk\"\n", u"C:\\FS98"_s}),
    [](const testing::TestParamInfo<RegCase> &info) { return std::string(info.param.name); });

class SetStartDirTest : public testing::Test
{
protected:
    platform::DriveMap withPath(const QString &recorded)
    {
        const QString prefix = tree.makeWinePrefix();
        tree.writeFile(u"prefix/system.reg"_s, fixtures::registryWithPath(recorded));
        return platform::DriveMap::fromPrefix(prefix);
    }
    TempTree tree;
    FakeDir dir{u"C:\\"_s};
};

TEST_F(SetStartDirTest, AssignsTheRecordedFolder)
{
    SetStartDir(withPath(u"D:\\FS98"_s), dir);
    EXPECT_EQ(dir.assigned, QStringList{u"D:\\FS98"_s});
    EXPECT_EQ(dir.path(), u"D:\\FS98"_s);
}

TEST_F(SetStartDirTest, NothingRecordedAssignsNothing)
{
    SetStartDir(withPath(u""_s), dir);
    EXPECT_TRUE(dir.assigned.isEmpty());
}

TEST_F(SetStartDirTest, RefusedFolderIsIgnored)
{
    dir.refuse = true;
    EXPECT_NO_THROW(SetStartDir(withPath(u"C:\\Gone"_s), dir));
    EXPECT_EQ(dir.assigned.size(), 1);
    EXPECT_EQ(dir.path(), u"C:\\"_s);
}

struct MarkerCase
{
    const char *name;
    std::vector<TempTree::Entry> entries; // below drive C:\FS98
    bool expected;
};

class IsFS98DirTest : public testing::TestWithParam<MarkerCase>
{
};

TEST_P(IsFS98DirTest, LooksForTheThreeMarkers)
{
    TempTree tree;
    const QString prefix = tree.makeWinePrefix();
    tree.makeFolder(u"prefix/drive_c/FS98"_s);
    tree.add(fixtures::under(u"prefix/drive_c/FS98"_s, GetParam().entries));
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(prefix));
    EXPECT_EQ(IsFS98Dir(fs, u"C:\\FS98"_s), GetParam().expected);
    EXPECT_EQ(IsFS98Dir(fs, u"C:\\FS98\\"_s), GetParam().expected);
    EXPECT_EQ(IsFS98Dir(fs, FakeDir(u"c:\\fs98"_s)), GetParam().expected);
}

const TempTree::Entry kExe{u"FLTSIM98.EXE"_s, "MZ"};
const TempTree::Entry kGauges{u"Gauges/"_s, {}};
const TempTree::Entry kAircraft{u"AIRCRAFT/"_s, {}};

INSTANTIATE_TEST_SUITE_P(
    Markers, IsFS98DirTest,
    testing::Values(
        MarkerCase{"installation", {kExe, kGauges, kAircraft}, true},
        MarkerCase{"no_exe", {kGauges, kAircraft}, false},
        MarkerCase{"no_gauges", {kExe, kAircraft}, false},
        MarkerCase{"no_aircraft", {kExe, kGauges}, false},
        MarkerCase{"empty", {}, false},
        MarkerCase{"exe_is_a_folder", {{u"fltsim98.exe/"_s, {}}, kGauges, kAircraft}, false},
        MarkerCase{"files_named_gauges_and_aircraft",
                   {kExe, {u"gauges"_s, "x"}, {u"aircraft"_s, "x"}}, true},
        MarkerCase{"lookalike_names",
                   {{u"fltsim98.exe.bak"_s, "MZ"}, {u"gauges2/"_s, {}}, kAircraft}, false}),
    [](const testing::TestParamInfo<MarkerCase> &info) { return std::string(info.param.name); });

// C:\FS98 holding its three markers alone, the program's name in lower case.
std::vector<TempTree::Entry> bareInstallation()
{
    return fixtures::under(u"prefix/drive_c/FS98"_s, {{u"fltsim98.exe"_s, "MZ"},
                                                                   {u"GAUGES/"_s, {}},
                                                                   {u"AIRCRAFT/"_s, {}}});
}

TEST(IsFS98Dir, HiddenExeIsNoMarker)
{
    TempTree tree{bareInstallation()};
    const QString prefix = tree.makeWinePrefix();
    const QByteArray exe = QFile::encodeName(tree.path(u"prefix/drive_c/FS98/fltsim98.exe"_s));
    if (setxattr(exe.constData(), "user.DOSATTRIB", "0x2", 3, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here";
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(prefix));
    EXPECT_FALSE(IsFS98Dir(fs, u"C:\\FS98"_s));
}

TEST(IsFS98Dir, DriveRootHasOneBackslash)
{
    TempTree tree{{{u"d/fltsim98.exe"_s, "MZ"}, {u"d/gauges/"_s, {}}, {u"d/aircraft/"_s, {}}}};
    const QString prefix = tree.makeWinePrefix();
    tree.addDrive(u'd', tree.path(u"d"_s));
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(prefix));
    QStringList paths;
    platform::ScopedFaultHook hook([&](platform::FileOp, const QString &path) {
        paths << path;
        return 0;
    });
    EXPECT_TRUE(IsFS98Dir(fs, u"D:\\"_s));
    for (const QString &path : paths)
        EXPECT_FALSE(path.contains(u"\\\\"_s)) << path.toStdString();
}

TEST(IsFS98Dir, UnreadableFolderIsNoInstallationAndAllThreeAreTried)
{
    TempTree tree{bareInstallation()};
    const QString prefix = tree.makeWinePrefix();
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(prefix));
    int lists = 0;
    platform::ScopedFaultHook hook([&](platform::FileOp op, const QString &) {
        if (op != platform::FileOp::List)
            return 0;
        ++lists;
        return EACCES;
    });
    bool result = true;
    EXPECT_NO_THROW(result = IsFS98Dir(fs, u"C:\\FS98"_s));
    EXPECT_FALSE(result);
    EXPECT_GE(lists, 3);
}

} // namespace
