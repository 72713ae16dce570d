/*
 * Tests the Steam library search at two levels: libraryFoldersFromVdf turns the text of
 * libraryfolders.vdf into library folders, and steamLibraries finds that list below a home folder,
 * reads it and notes what it passed over. Parse cases give text and the exact folders expected, in
 * order. List cases each build their own home in a TempTree, put something at the list's place and
 * may stage an open failure on it through ScopedFaultHook, then check the folders and the note.
 */
#include "platform/wine/SteamLibraries.h"

#include "platform/FaultSeam.h"
#include "platform/Text.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Folders = std::vector<std::string>;

// One parse case: a name for test output, the text to parse, and the folders expected in their
// order.
struct VdfCase
{
    const char *name;
    std::string text;
    Folders expected;
};

// Prints only the case's name, so gtest does not dump the whole text, which may be binary, as the
// parameter.
void PrintTo(const VdfCase &c, std::ostream *os)
{
    *os << c.name;
}

class LibraryFoldersFromVdf : public testing::TestWithParam<VdfCase>
{
};

// Compares whole vectors, so the order of folders, duplicates and left-out entries all count.
TEST_P(LibraryFoldersFromVdf, TakesOnlyWhatTheLayoutPromises)
{
    EXPECT_EQ(platform::wine::libraryFoldersFromVdf(GetParam().text), GetParam().expected);
}

// The current layout: numbered entries with extra keys and a nested "apps" block, of which only
// each entry's "path" value is expected.
const std::string kCurrent = "\"libraryfolders\"\n{\n"
                             "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n\t\t\"label\"\t\t\"\"\n"
                             "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
                             "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/Steam Library\"\n\t\t\"totalsize\"\t\t\"0\"\n\t}\n}\n";

// The binary case gives its length, 20, so the embedded zero bytes stay in the text rather than
// ending it at the first one.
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

// Each path is kept once however many there are: the older layout, 300,000 folders each listed
// twice, the second time after all the others.
TEST(LibraryFoldersFromVdf, ManyPathsEachOnceInTheirOrder)
{
    // Two rounds of 300,000 lines give 600,000 entries, and every path of the second round repeats
    // one from the first.
    constexpr int kCount = 300'000;
    std::string text = "libraryfolders {\n";
    Folders expected;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kCount; ++i) {
            const std::string folder = "/l/" + std::to_string(i);
            // Keys run from 0 to 599,999, so each key is new while each path comes twice; for
            // example, round 1 with i = 7 writes key 300007 and path /l/7.
            text += std::to_string(round * kCount + i) + ' ' + folder + '\n';
            if (round == 0)
                expected.push_back(folder);
        }
    }
    // Only the first round's paths are in expected, so the result must keep first sightings in
    // their original order.
    text += "}\n";
    EXPECT_EQ(platform::wine::libraryFoldersFromVdf(text), expected);
}

// --- reading libraryfolders.vdf ----------------------------------------------------------------

constexpr std::size_t kMaxVdf = 4 * 1024 * 1024;
// Relative to the home folder, the place where this test expects steamLibraries to look for the
// list.
const std::string kVdf = ".local/share/Steam/steamapps/libraryfolders.vdf";

// A list naming <home>/Library, padded with a comment to `size` bytes.
std::string listOfSize(const std::string &home, std::size_t size)
{
    // The trailing "//" makes the padding of x's a comment, so the text still parses; the result
    // is exactly `size` bytes long.
    const std::string list = "\"libraryfolders\" { \"1\" { \"path\" \"" + home + "/Library\" } }\n//";
    return list + std::string(size - list.size(), 'x');
}

struct ListCase
{
    const char *name;
    // Puts something at <home>/<kVdf>; returns the fault to stage on opening it (0: none).
    std::function<int(TempTree &home)> make;
    // Whether <home>/Library is expected after the Steam root, meaning that the list was read.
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
    home.makeFolder("Library/steamapps");
    home.makeFolder(".local/share/Steam/steamapps");
    const int fault = GetParam().make(home);
    const std::string vdf = home.path(kVdf);
    // Stages the fault only on opening the list as text; a fault of 0 stages nothing, and every
    // other file opens as usual.
    const platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view path) {
        return op == platform::FileOp::OpenText && platform::toUtf8(path) == vdf ? fault : 0;
    });
    std::vector<std::u16string> passedOver;
    const Folders libraries = platform::wine::steamLibraries(home.root(), passedOver);
    // The Steam root is expected whatever happens to the list, because its steamapps folder
    // exists.
    Folders expected{home.path(".local/share/Steam")};
    if (GetParam().libraryFound)
        expected.push_back(home.path("Library"));
    EXPECT_EQ(libraries, expected);
    std::string note = GetParam().note;
    // Five is the length of "<vdf>", which is swapped for the list's full path.
    if (const std::size_t at = note.find("<vdf>"); at != std::string::npos)
        note.replace(at, 5, vdf);
    EXPECT_EQ(passedOver, note.empty() ? std::vector<std::u16string>()
                                       : std::vector<std::u16string>{platform::fromUtf8(
                                           "passed over Steam's list of library folders: Cannot " + note)});
}

// A list of exactly 4 MiB is read, and one byte more is passed over with a note. A FIFO or
// /dev/zero counts as not a regular file without being read.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SteamLibraryList,
    testing::Values(
        ListCase{"ReadWhole", [](TempTree &h) { h.writeFile(kVdf, listOfSize(h.root(), 200)); return 0; }, true, ""},
        ListCase{"Missing", [](TempTree &) { return 0; }, false, ""},
        ListCase{"AtTheLimit", [](TempTree &h) { h.writeFile(kVdf, listOfSize(h.root(), kMaxVdf)); return 0; }, true, ""},
        ListCase{"OverTheLimit",
                 [](TempTree &h) { h.writeFile(kVdf, listOfSize(h.root(), kMaxVdf + 1)); return 0; }, false,
                 "read <vdf>: File too large: it holds more than 4 MiB"},
        // The open must not wait for a writer.
        ListCase{"Fifo", [](TempTree &h) { return ::mkfifo(h.path(kVdf).c_str(), 0600) == 0 ? 0 : errno; }, false,
                 "open <vdf>: Not a regular file"},
        // The device's size of 0 says nothing: its bytes never end.
        ListCase{"LinkToDevZero", [](TempTree &h) { return ::symlink("/dev/zero", h.path(kVdf).c_str()) == 0 ? 0 : errno; },
                 false, "open <vdf>: Not a regular file"},
        ListCase{"Folder", [](TempTree &h) { h.makeFolder(kVdf); return 0; }, false, "open <vdf>: Is a directory"},
        ListCase{"OpenDenied", [](TempTree &h) { h.writeFile(kVdf, listOfSize(h.root(), 200)); return EACCES; }, false,
                 "open <vdf>: Permission denied"}),
    [](const testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

// ~/.steam/steam is usually a link to ~/.local/share/Steam: one root, its list read once.
TEST(SteamLibraryList, RootReachedTwiceIsReadOnce)
{
    TempTree home;
    home.makeFolder("Library/steamapps");
    home.makeFolder(".local/share/Steam/steamapps");
    home.makeFolder(".steam");
    // .steam/steam links to .local/share/Steam, so both names reach one root.
    ASSERT_EQ(::symlink(home.path(".local/share/Steam").c_str(), home.path(".steam/steam").c_str()), 0);
    // A FIFO as the list makes every attempt to read it leave a note, so the count of notes counts
    // the reads.
    ASSERT_EQ(::mkfifo(home.path(kVdf).c_str(), 0600), 0);
    std::vector<std::u16string> passedOver;
    // The root is given under the .steam/steam name and only once, although both names reach it.
    EXPECT_EQ(platform::wine::steamLibraries(home.root(), passedOver), Folders{home.path(".steam/steam")});
    EXPECT_EQ(passedOver.size(), 1u);
}

} // namespace
