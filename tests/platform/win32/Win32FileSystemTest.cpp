// What the Win32 file system does beyond the interface's guarantees (those are the contract tests):
// how it lists, names and reaches files through Windows itself. Under Wine, run by CTest.
#include "platform/Attributes.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/win32/Win32FileSystem.h"

#include "Fixtures.h"
#include "TestFileSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::PlatformError;
using platform::WinFileSystem;
using Names = std::vector<std::u16string>;

std::wstring wide(std::u16string_view text)
{
    return std::wstring(text.begin(), text.end());
}

class Win32FileSystemTest : public testing::Test
{
protected:
    [[nodiscard]] WinFileSystem &fs() { return files.fs(); }
    [[nodiscard]] std::u16string windows(std::string_view relative) const { return files.windows(relative); }

    // Every name a search gives, in order.
    [[nodiscard]] Names search(std::u16string_view pattern, int filter)
    {
        Names names;
        for (std::u16string name = fs().findFirst(pattern, filter); !name.empty(); name = fs().findNext())
            names.push_back(name);
        return names;
    }

    // The reason of the failure `action` throws, or "no failure".
    template <typename Action>
    [[nodiscard]] static std::u16string reasonOf(Action &&action)
    {
        try {
            action();
        } catch (const PlatformError &error) {
            return error.reason();
        }
        return u"no failure";
    }

    void setAttributesOf(std::string_view relative, DWORD attributes) const
    {
        ASSERT_TRUE(::SetFileAttributesW(wide(windows(relative)).c_str(), attributes));
    }

    TestFileSystem files;
};

// --- the search ----------------------------------------------------------------------------------

// Windows' own matching also tries each name's 8.3 short name ("Clock.gau_old" is CLOC~XYZ.GAU, which
// "*.GAU" matches); the search matches long names only, with the program's own rules.
struct MaskCase
{
    const char *name;
    std::u16string mask;
    Names expected;
};

void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << c.name;
}

class SearchMask : public Win32FileSystemTest, public testing::WithParamInterface<MaskCase>
{
};

TEST_P(SearchMask, MatchesLongNamesOnly)
{
    files.add({{"G/Clock.gau_old", "o"}, {"G/Long.GAUGE", "l"}, {"G/Clock.GAU", "c"}, {"G/radio.gau", "r"},
               {"G/Tail.GAU ", "t"}, {"G/ReadMe", "m"}});
    EXPECT_EQ(search(windows("G") + u"\\" + GetParam().mask, 0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchMask,
    testing::Values(MaskCase{"Gau", u"*.GAU", {u"Clock.GAU", u"radio.gau"}},
                    MaskCase{"Exact", u"RADIO.GAU", {u"radio.gau"}},
                    MaskCase{"Question", u"?????.GAU", {u"Clock.GAU", u"radio.gau"}},
                    MaskCase{"Everything", u"*.*",
                             {u"Clock.GAU", u"Clock.gau_old", u"Long.GAUGE", u"radio.gau", u"ReadMe", u"Tail.GAU "}},
                    MaskCase{"NoDot", u"*.", {}},
                    MaskCase{"ShortNameIsNoName", u"CLOC~*.GAU", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Whatever order the file system keeps (FAT keeps none), the entries come in the program's listing
// order, after "." and ".." in a folder that is no drive's root.
TEST_F(Win32FileSystemTest, ListsDotsFirstThenTheProgramsOrder)
{
    for (const char *name : {"zebra", "B2", "_x", "9b", "Alpha", "#a", "b", "Zulu", "\xC3\xA4rger"})
        files.add({{std::string("L/") + name, "x"}});
    files.add({{"L/Sub/", {}}});
    EXPECT_EQ(search(windows("L") + u"\\*.*", platform::Attr::Directory),
              (Names{u".", u"..", u"#a", u"9b", u"Alpha", u"b", u"B2", u"Sub", u"zebra", u"Zulu", u"_x", u"\u00E4rger"}));
    EXPECT_EQ(search(windows("L") + u"\\*.*", 0),
              (Names{u"#a", u"9b", u"Alpha", u"b", u"B2", u"zebra", u"Zulu", u"_x", u"\u00E4rger"}));
}

// Hidden and system entries only with their bits, folders only with theirs.
struct FilterCase
{
    const char *name;
    int filter;
    Names expected;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class SearchFilter : public Win32FileSystemTest, public testing::WithParamInterface<FilterCase>
{
};

TEST_P(SearchFilter, ReturnsWhatTheFilterAdmits)
{
    files.add({{"F/Plain.GAU", "p"}, {"F/Hidden.GAU", "h"}, {"F/System.GAU", "s"}, {"F/ReadOnly.GAU", "r"},
               {"F/Folder.GAU/", {}}});
    setAttributesOf("F/Hidden.GAU", FILE_ATTRIBUTE_HIDDEN);
    setAttributesOf("F/System.GAU", FILE_ATTRIBUTE_SYSTEM);
    setAttributesOf("F/ReadOnly.GAU", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(search(windows("F") + u"\\*.GAU", GetParam().filter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchFilter,
    testing::Values(FilterCase{"Files", 0, {u"Plain.GAU", u"ReadOnly.GAU"}},
                    FilterCase{"Folders", platform::Attr::Directory, {u"Folder.GAU", u"Plain.GAU", u"ReadOnly.GAU"}},
                    FilterCase{"Hidden", platform::Attr::Hidden, {u"Hidden.GAU", u"Plain.GAU", u"ReadOnly.GAU"}},
                    FilterCase{"Everything", platform::Attr::Directory | platform::Attr::Hidden | platform::Attr::System,
                               {u"Folder.GAU", u"Hidden.GAU", u"Plain.GAU", u"ReadOnly.GAU", u"System.GAU"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A run holds the folders it lists so that nobody renames or removes them meanwhile; outside a run,
// and once its search is done, a folder is the user's to move.
TEST_F(Win32FileSystemTest, AFolderIsHeldOnlyForARun)
{
    files.add({{"G/A.GAU", "a"}, {"G/B.GAU", "b"}});
    const auto renamed = [this](std::string_view from, std::string_view to) {
        std::error_code error;
        std::filesystem::rename(fixtures::hostPath(files.host(from)), fixtures::hostPath(files.host(to)), error);
        return !error;
    };
    {
        const WinFileSystem::RunScope run(fs());
        ASSERT_EQ(fs().findFirst(windows("G") + u"\\*.GAU", 0), u"A.GAU");
        EXPECT_FALSE(renamed("G", "H"));
    }
    ASSERT_EQ(fs().findFirst(windows("G") + u"\\*.GAU", 0), u"A.GAU");
    EXPECT_TRUE(renamed("G", "H"));
    ASSERT_EQ(fs().findFirst(windows("H") + u"\\*.GAU", 0), u"A.GAU");
    EXPECT_EQ(fs().findNext(), u"B.GAU");
    EXPECT_EQ(fs().findNext(), u"");
    EXPECT_TRUE(renamed("H", "G"));
}

TEST_F(Win32FileSystemTest, AFolderThatIsNotThereListsNothing)
{
    files.add({{"F/file", "x"}});
    EXPECT_EQ(search(windows("Nowhere") + u"\\*.*", platform::Attr::Directory), Names{});
    EXPECT_EQ(search(windows("F/file") + u"\\*.*", platform::Attr::Directory), Names{});
}

// --- names Windows would change ------------------------------------------------------------------

// Windows drops a trailing space or dot from the last name of a path; the program's paths keep every
// name as the listing showed it. A name ending in a dot is no name a program reaches by a path, as
// in the Linux build; one ending in a space is.
TEST_F(Win32FileSystemTest, TrailingSpacesAreKeptAndTrailingDotsAreMissing)
{
    files.add({{"N/Space /panel.cfg", "gauge00=a,1"}, {"N/Dot./panel.cfg", "gauge00=b,1"}, {"N/Spare .GAU", "12345"}});
    EXPECT_EQ(search(windows("N/Space ") + u"\\panel.cfg", 0), Names{u"panel.cfg"});
    EXPECT_EQ(fs().fileLength(windows("N/Spare .GAU")), 5);
    EXPECT_EQ(fs().canonicalFolder(windows("N/Space ")), windows("N/Space "));
    EXPECT_EQ(search(windows("N/Dot.") + u"\\*.*", platform::Attr::Directory), Names{});
    EXPECT_FALSE(fs().exists(windows("N/Dot.")));
    EXPECT_EQ(reasonOf([&] { (void)fs().canonicalFolder(windows("N/Dot.")); }), u"No such file or directory");
    EXPECT_EQ(search(windows("N") + u"\\*.*", platform::Attr::Directory), (Names{u".", u"..", u"Dot.", u"Space ", u"Spare .GAU"}));
}

// A folder given by a name Windows resolves (another letter case, an 8.3 short name) comes back as
// the names are stored.
TEST_F(Win32FileSystemTest, CanonicalFolderSpellsNamesAsStored)
{
    files.add({{"Flight Simulator 98/AIRCRAFT/", {}}});
    const std::u16string stored = windows("Flight Simulator 98/AIRCRAFT");
    std::u16string lower = stored;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    });
    EXPECT_EQ(fs().canonicalFolder(lower), stored);
    wchar_t shortForm[MAX_PATH] = {};
    if (::GetShortPathNameW(wide(stored).c_str(), shortForm, MAX_PATH) == 0 || wide(stored) == shortForm)
        GTEST_SKIP() << "the volume keeps no short names";
    EXPECT_EQ(fs().canonicalFolder(std::u16string(shortForm, shortForm + std::wcslen(shortForm))), stored);
}

// --- attributes, length, copy, delete ------------------------------------------------------------

TEST_F(Win32FileSystemTest, AttributeWordHasTheProgramsBitsOnly)
{
    files.add({{"A/Plain.GAU", "p"}, {"A/Locked.GAU", "l"}, {"A/Folder/", {}}});
    setAttributesOf("A/Locked.GAU", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    EXPECT_EQ(fs().attributes(windows("A/Locked.GAU")) & ~platform::Attr::Archive,
              platform::Attr::ReadOnly | platform::Attr::Hidden);
    EXPECT_EQ(fs().attributes(windows("A/Folder")) & platform::Attr::Directory, platform::Attr::Directory);
    fs().setAttributes(windows("A/Locked.GAU"), 0);
    EXPECT_EQ(fs().attributes(windows("A/Locked.GAU")) & ~platform::Attr::Archive, 0);
    EXPECT_EQ(reasonOf([&] { (void)fs().attributes(windows("A/Missing.GAU")); }), u"No such file or directory");
}

TEST_F(Win32FileSystemTest, FileLengthIsSixtyFourBit)
{
    files.add({{"Big.GAU", {}}});
    const HANDLE file = ::CreateFileW(wide(windows("Big.GAU")).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    size.QuadPart = 5LL * 1024 * 1024 * 1024 + 7;
    const bool extended = ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    if (!extended)
        GTEST_SKIP() << "the volume holds no 5 GiB file";
    EXPECT_EQ(fs().fileLength(windows("Big.GAU")), size.QuadPart);
}

// As Windows' own copy: the copy keeps the last write time and read-only, and is hidden no more
// (its temporary was).
TEST_F(Win32FileSystemTest, ACopyKeepsTheWriteTimeAndReadOnly)
{
    files.add({{"G/Old.GAU", "old bytes"}, {"Backup/", {}}});
    const HANDLE file = ::CreateFileW(wide(windows("G/Old.GAU")).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{};
    written.dwHighDateTime = 0x01D00000; // 2014
    ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &written));
    ::CloseHandle(file);
    setAttributesOf("G/Old.GAU", FILE_ATTRIBUTE_READONLY);
    fs().copyFile(windows("G/Old.GAU"), windows("Backup/Old.GAU"));
    WIN32_FILE_ATTRIBUTE_DATA copy{};
    ASSERT_TRUE(::GetFileAttributesExW(wide(windows("Backup/Old.GAU")).c_str(), GetFileExInfoStandard, &copy));
    EXPECT_EQ(copy.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
    EXPECT_EQ(copy.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
    EXPECT_TRUE(copy.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(copy.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(files.tree().read("Backup/Old.GAU"), "old bytes");
}

// Killed outright in the middle of a copy (no handler runs, as with Task Manager's End task): the
// temporary goes all the same, since the system deletes it with its handle. The child is this
// program started afresh, told this test's paths.
TEST_F(Win32FileSystemTest, ACopyKilledOutrightLeavesNoTemporary)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    files.add({{"G/Big.GAU", std::string(300 * 1024 + 11, 'b')}, {"Backup/", {}}});
    const char *const given = std::getenv("DIALTRIM_TEST_KILLED_TO");
    const bool parent = given == nullptr || *given == '\0';
    if (parent) {
        fixtures::setEnvironment("DIALTRIM_TEST_KILLED_FROM", platform::toUtf8(windows("G/Big.GAU")));
        fixtures::setEnvironment("DIALTRIM_TEST_KILLED_TO", platform::toUtf8(windows("Backup/Big.GAU")));
    }
    EXPECT_EXIT(
        {
            int writes = 0;
            const platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view) {
                if (op == platform::FileOp::CopyWrite && ++writes == 3)
                    ::TerminateProcess(::GetCurrentProcess(), 9);
                return 0;
            });
            fs().copyFile(platform::fromUtf8(std::getenv("DIALTRIM_TEST_KILLED_FROM")),
                          platform::fromUtf8(std::getenv("DIALTRIM_TEST_KILLED_TO")));
            std::exit(0);
        },
        testing::ExitedWithCode(9), "");
    fixtures::setEnvironment("DIALTRIM_TEST_KILLED_FROM", {});
    fixtures::setEnvironment("DIALTRIM_TEST_KILLED_TO", {});
    EXPECT_EQ(fixtures::filesIn(files.host("Backup")), std::vector<std::string>());
}

// A read-only file is refused, as Windows refuses it; a folder is no file.
TEST_F(Win32FileSystemTest, DeleteRefusesReadOnlyFilesAndFolders)
{
    files.add({{"D/Locked.GAU", "l"}, {"D/Folder.GAU/", {}}, {"D/Plain.GAU", "p"}});
    setAttributesOf("D/Locked.GAU", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(reasonOf([&] { fs().deleteFile(windows("D/Locked.GAU")); }), u"Permission denied");
    EXPECT_EQ(reasonOf([&] { fs().deleteFile(windows("D/Folder.GAU")); }), u"Is a directory");
    fs().deleteFile(windows("D/Plain.GAU"));
    EXPECT_TRUE(files.tree().exists("D/Locked.GAU"));
    EXPECT_TRUE(files.tree().exists("D/Folder.GAU"));
    EXPECT_FALSE(files.tree().exists("D/Plain.GAU"));
}

// Windows' reasons where the Linux build has the same failure, worded as it words them.
TEST_F(Win32FileSystemTest, FailuresNameTheOperationThePathAndTheReason)
{
    files.add({{"E/File.GAU", "f"}, {"Backup/File.GAU", "taken"}});
    try {
        fs().copyFile(windows("E/File.GAU"), windows("Backup/FILE.gau"));
        FAIL() << "copied over a file";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot copy " + windows("Backup/FILE.gau") + u": File exists");
    }
    EXPECT_EQ(reasonOf([&] { (void)fs().openText(windows("E/Missing.cfg")); }), u"No such file or directory");
    EXPECT_EQ(reasonOf([&] { (void)fs().fileLength(windows("E")); }), u"Is a directory");
    EXPECT_EQ(reasonOf([&] { (void)fs().folderIdentity(windows("E/File.GAU")); }), u"Not a directory");
}

// --- drives --------------------------------------------------------------------------------------

TEST_F(Win32FileSystemTest, DrivesAreWindowsOwn)
{
    const std::vector<platform::DriveEntry> drives = fs().driveList();
    const auto c = std::find_if(drives.begin(), drives.end(), [](const platform::DriveEntry &d) { return d.letter == u'C'; });
    ASSERT_NE(c, drives.end());
    EXPECT_TRUE(c->ready);
    EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end(),
                               [](const auto &a, const auto &b) { return a.letter < b.letter; }));
    const std::u16string here = fs().currentFolder(fs().currentDrive());
    EXPECT_EQ(here.substr(0, 2), (std::u16string{fs().currentDrive(), u':'}));
    const char16_t other = fs().currentDrive() == u'Y' ? u'X' : u'Y';
    EXPECT_EQ(fs().currentFolder(other), (std::u16string{other, u':', u'\\'}));
    EXPECT_EQ(reasonOf([&] { (void)fs().exists(u"Q:\\FS98"); }), ::GetLogicalDrives() & (1u << (u'Q' - u'A'))
                                                                     ? u"no failure"
                                                                     : u"No such drive");
}

} // namespace
