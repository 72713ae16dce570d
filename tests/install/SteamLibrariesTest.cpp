#include "install/SteamLibraries.h"

#include "platform/FaultSeam.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct VdfCase
{
    const char *name;
    QByteArray text;
    QStringList expected;
};

void PrintTo(const VdfCase &c, std::ostream *os)
{
    *os << c.name;
}

class LibraryFoldersFromVdf : public testing::TestWithParam<VdfCase>
{
};

TEST_P(LibraryFoldersFromVdf, TakesOnlyWhatTheLayoutPromises)
{
    EXPECT_EQ(install::libraryFoldersFromVdf(GetParam().text), GetParam().expected);
}

const QByteArray kCurrent = "\"libraryfolders\"\n{\n"
                            "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n\t\t\"label\"\t\t\"\"\n"
                            "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
                            "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/Steam Library\"\n\t\t\"totalsize\"\t\t\"0\"\n\t}\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Vdf, LibraryFoldersFromVdf,
    testing::Values(
        VdfCase{"current_layout", kCurrent, {u"/home/u/.local/share/Steam"_s, u"/mnt/games/Steam Library"_s}},
        VdfCase{"older_layout",
                "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\r\n"
                "\t\"ContentStatsID\"\t\t\"-123\"\r\n\t\"1\"\t\t\"/mnt/old\"\r\n}\r\n",
                {u"/mnt/old"_s}},
        VdfCase{"comments_bare_words_and_escapes",
                "// written by hand\nlibraryfolders { 0 { path \"/a\\\\b\\\"c\" } 1 { path /bare } }", {u"/a\\b\"c"_s, u"/bare"_s}},
        VdfCase{"key_case_ignored", "\"LIBRARYFOLDERS\" { \"0\" { \"Path\" \"/x\" } }", {u"/x"_s}},
        VdfCase{"relative_and_empty_paths_left_out",
                "\"libraryfolders\" { \"0\" { \"path\" \"games\" } \"1\" { \"path\" \"\" } \"2\" { \"path\" \"/y\" } }",
                {u"/y"_s}},
        VdfCase{"each_folder_once", "\"libraryfolders\" { \"0\" { \"path\" \"/x\" } \"1\" { \"path\" \"/x\" } }", {u"/x"_s}},
        VdfCase{"path_elsewhere_ignored",
                "\"libraryfolders\" { \"0\" { \"apps\" { \"path\" \"/deep\" } } \"path\" \"/shallow\" "
                "\"misc\" { \"path\" \"/named\" } }",
                {}},
        VdfCase{"truncated_inside_a_text", kCurrent.left(kCurrent.indexOf("Library\"")), {u"/home/u/.local/share/Steam"_s}},
        VdfCase{"truncated_after_a_key", "\"libraryfolders\" { \"0\" { \"path\"", {}},
        VdfCase{"closing_brace_too_many", "\"libraryfolders\" { \"0\" { \"path\" \"/x\" } } } \"1\" { \"path\" \"/y\" }",
                {u"/x"_s}},
        VdfCase{"another_root_key", "\"config\" { \"0\" { \"path\" \"/x\" } }", {}},
        VdfCase{"empty", "", {}},
        VdfCase{"binary", QByteArray("\x00\x01libraryfolders\x00\x02\xff{", 20), {}},
        VdfCase{"brace_where_a_key_belongs", "\"libraryfolders\" { { \"path\" \"/x\" } }", {}}),
    [](const testing::TestParamInfo<VdfCase> &info) { return std::string(info.param.name); });

// Each path is kept once however many there are: the older layout, 300,000 folders each listed
// twice, the second time after all the others.
TEST(LibraryFoldersFromVdf, ManyPathsEachOnceInTheirOrder)
{
    constexpr int kCount = 300'000;
    QByteArray text = "libraryfolders {\n";
    QStringList expected;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kCount; ++i) {
            const QByteArray folder = "/l/" + QByteArray::number(i);
            text += QByteArray::number(round * kCount + i) + ' ' + folder + '\n';
            if (round == 0)
                expected.append(QString::fromLatin1(folder));
        }
    }
    text += "}\n";
    EXPECT_EQ(install::libraryFoldersFromVdf(text), expected);
}

// --- reading libraryfolders.vdf ----------------------------------------------------------------

constexpr qsizetype kMaxVdf = 4 * 1024 * 1024;
const QString kVdf = u".local/share/Steam/steamapps/libraryfolders.vdf"_s;

// A list naming <home>/Library, padded with a comment to `size` bytes.
QByteArray listOfSize(const QString &home, qsizetype size)
{
    const QByteArray list = "\"libraryfolders\" { \"1\" { \"path\" \"" + home.toUtf8() + "/Library\" } }\n//";
    return list + QByteArray(size - list.size(), 'x');
}

struct ListCase
{
    const char *name;
    // Puts something at <home>/<kVdf>; returns the fault to stage on it (0: none).
    std::function<int(TempTree &home)> make;
    bool libraryFound;
    const char *note; // the note on passing the list over, after "Cannot "; empty: none
};

void PrintTo(const ListCase &c, std::ostream *os)
{
    *os << c.name;
}

class SteamLibraryList : public testing::TestWithParam<ListCase>
{
};

TEST_P(SteamLibraryList, IsReadOrPassedOverWithANote)
{
    TempTree home;
    home.makeFolder(u"Library/steamapps"_s);
    home.makeFolder(u".local/share/Steam/steamapps"_s);
    const int fault = GetParam().make(home);
    const QString vdf = home.path(kVdf);
    const platform::ScopedFaultHook hook(
        [&](platform::FileOp op, const QString &path) { return op == platform::FileOp::OpenText && path == vdf ? fault : 0; });
    QStringList passedOver;
    const QStringList libraries = install::steamLibraries(home.root(), passedOver);
    QStringList expected{home.path(u".local/share/Steam"_s)};
    if (GetParam().libraryFound)
        expected.append(home.path(u"Library"_s));
    EXPECT_EQ(libraries, expected);
    const QString note = QString::fromUtf8(GetParam().note).replace(u"<vdf>"_s, vdf);
    EXPECT_EQ(passedOver, note.isEmpty() ? QStringList() : QStringList{u"passed over Steam's list of library folders: Cannot "_s + note});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SteamLibraryList,
    testing::Values(
        ListCase{"ReadWhole", [](TempTree &h) { h.writeFile(kVdf, listOfSize(h.root(), 200)); return 0; }, true, ""},
        ListCase{"Missing", [](TempTree &) { return 0; }, false, ""},
        ListCase{"AtTheLimit", [](TempTree &h) { h.writeFile(kVdf, listOfSize(h.root(), kMaxVdf)); return 0; }, true, ""},
        ListCase{"OverTheLimit",
                 [](TempTree &h) { h.writeFile(kVdf, listOfSize(h.root(), kMaxVdf + 1)); return 0; }, false,
                 "read <vdf>: File too large: it holds more than 4 MiB"},
        // Before, the open waited for a writer for ever.
        ListCase{"Fifo",
                 [](TempTree &h) { return ::mkfifo(QFile::encodeName(h.path(kVdf)).constData(), 0600) == 0 ? 0 : errno; },
                 false, "open <vdf>: Not a regular file"},
        // Before, the device's size of 0 passed the size check, and its bytes never ended.
        ListCase{"LinkToDevZero", [](TempTree &h) { return QFile::link(u"/dev/zero"_s, h.path(kVdf)) ? 0 : EEXIST; },
                 false, "open <vdf>: Not a regular file"},
        ListCase{"Folder", [](TempTree &h) { h.makeFolder(kVdf); return 0; }, false, "open <vdf>: Is a directory"},
        ListCase{"OpenDenied", [](TempTree &h) { h.writeFile(kVdf, listOfSize(h.root(), 200)); return EACCES; }, false,
                 "open <vdf>: Permission denied"}),
    [](const testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

// ~/.steam/steam is usually a link to ~/.local/share/Steam: one root, its list read once.
TEST(SteamLibraryList, RootReachedTwiceIsReadOnce)
{
    TempTree home;
    home.makeFolder(u"Library/steamapps"_s);
    home.makeFolder(u".local/share/Steam/steamapps"_s);
    home.makeFolder(u".steam"_s);
    ASSERT_TRUE(QFile::link(home.path(u".local/share/Steam"_s), home.path(u".steam/steam"_s)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path(kVdf)).constData(), 0600), 0);
    QStringList passedOver;
    EXPECT_EQ(install::steamLibraries(home.root(), passedOver), QStringList{home.path(u".steam/steam"_s)});
    EXPECT_EQ(passedOver.size(), 1) << passedOver.join(u'\n').toStdString();
}

} // namespace
