#include "install/SteamLibraries.h"

#include <gtest/gtest.h>

#include <QStringList>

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

} // namespace
