#include "platform/wine/SteamLibraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Folders = std::vector<std::string>;

struct VdfCase
{
    const char *name;
    std::string text;
    Folders expected;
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
    EXPECT_EQ(platform::wine::libraryFoldersFromVdf(GetParam().text), GetParam().expected);
}

const std::string kCurrent = "\"libraryfolders\"\n{\n"
                             "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n\t\t\"label\"\t\t\"\"\n"
                             "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
                             "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/Steam Library\"\n\t\t\"totalsize\"\t\t\"0\"\n\t}\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Vdf, LibraryFoldersFromVdf,
    testing::Values(
        VdfCase{"current_layout", kCurrent, {"/home/u/.local/share/Steam", "/mnt/games/Steam Library"}},
        VdfCase{"older_layout",
                "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\r\n"
                "\t\"ContentStatsID\"\t\t\"-123\"\r\n\t\"1\"\t\t\"/mnt/old\"\r\n}\r\n",
                {"/mnt/old"}},
        VdfCase{"comments_bare_words_and_escapes",
                "// written by hand\nlibraryfolders { 0 { path \"/a\\\\b\\\"c\" } 1 { path /bare } }", {"/a\\b\"c", "/bare"}},
        VdfCase{"key_case_ignored", "\"LIBRARYFOLDERS\" { \"0\" { \"Path\" \"/x\" } }", {"/x"}},
        VdfCase{"relative_and_empty_paths_left_out",
                "\"libraryfolders\" { \"0\" { \"path\" \"games\" } \"1\" { \"path\" \"\" } \"2\" { \"path\" \"/y\" } }",
                {"/y"}},
        VdfCase{"each_folder_once", "\"libraryfolders\" { \"0\" { \"path\" \"/x\" } \"1\" { \"path\" \"/x\" } }", {"/x"}},
        VdfCase{"path_elsewhere_ignored",
                "\"libraryfolders\" { \"0\" { \"apps\" { \"path\" \"/deep\" } } \"path\" \"/shallow\" "
                "\"misc\" { \"path\" \"/named\" } }",
                {}},
        VdfCase{"truncated_inside_a_text", kCurrent.substr(0, kCurrent.find("Library\"")), {"/home/u/.local/share/Steam"}},
        VdfCase{"truncated_after_a_key", "\"libraryfolders\" { \"0\" { \"path\"", {}},
        VdfCase{"closing_brace_too_many", "\"libraryfolders\" { \"0\" { \"path\" \"/x\" } } } \"1\" { \"path\" \"/y\" }",
                {"/x"}},
        VdfCase{"another_root_key", "\"config\" { \"0\" { \"path\" \"/x\" } }", {}},
        VdfCase{"empty", "", {}},
        VdfCase{"binary", std::string("\x00\x01libraryfolders\x00\x02\xff{", 20), {}},
        VdfCase{"brace_where_a_key_belongs", "\"libraryfolders\" { { \"path\" \"/x\" } }", {}},
        VdfCase{"path_bytes_kept", "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/D\xFCsseldorf\" } }",
                {"/mnt/D\xFCsseldorf"}}),
    [](const testing::TestParamInfo<VdfCase> &info) { return std::string(info.param.name); });

} // namespace
