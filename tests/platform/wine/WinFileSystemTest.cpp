/*
 * Checks how a prefix-backed Windows file system maps Windows paths onto a Wine prefix's host
 * folders, and what it does with the host files it reaches. Each fixture builds a temporary prefix
 * through TempTree and maps its drives with DriveMap::fromPrefix. The tests then call
 * PrefixFileSystem with Windows paths and check the host side with raw POSIX calls. Failures are
 * compared as PlatformError message text through failureOf. Faults are injected per FileOp through
 * ScopedFaultHook; some cases also refuse system calls through Seccomp helpers or fork a child
 * that raises a signal in the middle of a copy. A search is stateful: findFirst starts it,
 * findNext continues it, foundFile captures the current entry as a ListedFile, and RunScope spans
 * the calls that share what was found.
 */
#include "platform/Attributes.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"

#include "Fixtures.h"
#include "Seccomp.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using platform::Attr::Archive;
using platform::Attr::Directory;
using platform::Attr::Hidden;
using platform::Attr::ReadOnly;
using platform::Attr::System;
using platform::FileOp;
using platform::PlatformError;
using platform::ScopedFaultHook;
using platform::WinFileSystem;
using platform::wine::DriveMap;
using platform::wine::PrefixFileSystem;

namespace {

using Names = std::vector<std::u16string>;

// Extended attributes need a disk-backed folder; tmpfs may refuse user.* names.
const bool tempOnDisk = [] {
    ::setenv("TMPDIR", "/var/tmp", 0);
    // The overwrite flag 0 keeps any TMPDIR already set. The lambda runs during static
    // initialization, before any fixture builds its tree, and the returned bool exists only so
    // that it runs.
    return true;
}();

// Converts to UTF-8 so PlatformError messages and listed names compare as std::string and print
// readably in gtest output.
std::string text(std::u16string_view s)
{
    return platform::toUtf8(s);
}

// The names a '|'-separated text holds; none for the empty text.
Names split(std::u16string_view joined)
{
    Names names;
    if (joined.empty())
        return names;
    // Worked example: "a|b" finds the bar at 1 and keeps "a", then restarts at 2. find then gives
    // npos, and substr(2, npos - 2) takes the rest, "b". Empty pieces are kept, so "a||b" yields
    // three names.
    for (std::size_t start = 0;;) {
        const std::size_t bar = joined.find(u'|', start);
        names.emplace_back(joined.substr(start, bar - start));
        if (bar == std::u16string_view::npos)
            return names;
        start = bar + 1;
    }
}

// symlink does not require the target to exist, which is how dangling links are made. A failed
// setup throws, so the test stops instead of checking a tree it never built.
void link(const std::string &target, const std::string &name)
{
    if (::symlink(target.c_str(), name.c_str()) != 0)
        throw std::runtime_error("cannot link " + name);
}

// The message of the PlatformError that `action` throws, or "no failure".
std::string failureOf(const std::function<void()> &action)
{
    // Only PlatformError is caught; any other exception escapes and fails the test. Tests compare
    // against the "no failure" text to assert that an action must fail.
    try {
        action();
    } catch (const PlatformError &error) {
        return text(error.message());
    }
    return "no failure";
}

class WinFileSystemTest : public ::testing::Test
{
protected:
    // tree is declared before fs, so it is constructed first and can build the prefix that fs is
    // mapped from.
    WinFileSystemTest() : fs(DriveMap::fromPrefix(tree.makeWinePrefix())) {}

    // A file or folder ("name/") on drive C:; the name is the host's bytes.
    std::string onC(const std::string &relative, std::string_view content = {})
    {
        // A trailing slash makes a folder and anything else a file. Content defaults to empty,
        // which is why plain files report a length of 0. Both branches return the host path.
        const std::string path = "prefix/drive_c/" + relative;
        return relative.ends_with('/') ? tree.makeFolder(path) : tree.writeFile(path, content);
    }

    [[nodiscard]] std::string hostC(const std::string &relative) const
    {
        // Only builds the host path and creates nothing. Tests use this to name symlink targets
        // that must not exist.
        return tree.path("prefix/drive_c/" + relative);
    }

    [[nodiscard]] Names search(std::u16string_view pattern, int filter)
    {
        Names names;
        // The empty text marks the end: findFirst returns it when nothing matches, and findNext
        // returns it after the last entry.
        for (std::u16string name = fs.findFirst(pattern, filter); !name.empty(); name = fs.findNext())
            names.push_back(name);
        return names;
    }

    // Sets user.DOSATTRIB, or skips the test where the file system refuses extended attributes.
    void setDosAttrib(const std::string &hostPath, std::string_view value)
    {
        // The value is stored without a terminating NUL, for example the two-character word "0x2".
        if (::setxattr(hostPath.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) != 0)
            GTEST_SKIP() << "the file system refuses extended attributes here";
    }

    TempTree tree;
    PrefixFileSystem fs;
};

// --- resolution -------------------------------------------------------------------------------------

struct ResolveCase
{
    const char16_t *windowsPath;
    // A non-null hostRelative is the expected path below drive_c. A null one means hostPath must
    // throw with `reason`.
    const char *hostRelative; // below drive_c; nullptr: the path must fail with `reason`
    const char *reason;
};

class ResolveTest : public WinFileSystemTest, public ::testing::WithParamInterface<ResolveCase>
{
};

TEST_P(ResolveTest, ResolvesNameByName)
{
    // Clock.GAU is the plain target. Dup and DUP differ only in case, and the two Düsseldorf-like
    // names differ only in a byte that is not valid UTF-8, so both list with the same U+FFFD
    // spelling.
    onC("FS98/GAUGES/Clock.GAU");
    onC("FS98/GAUGES/Dup.GAU");
    onC("FS98/GAUGES/DUP.GAU");
    onC("FS98/AIRCRAFT/");
    onC("FS98/GAUGES/a:b.GAU");
    onC("FS98/GAUGES/Tail.");
    onC("FS98/GAUGES/Who?");
    onC("FS98/GAUGES/stra\xC3\x9F" "e.GAU");
    onC("FS98/GAUGES/STRASSE.GAU");
    onC("FS98/GAUGES/\xC4\xB1" "dot.GAU"); // ıdot.GAU
    onC("FS98/GAUGES/\xC5\xBF" "un.GAU");  // ſun.GAU
    onC("FS98/GAUGES/D\xFCsseldorf");
    onC("FS98/GAUGES/D\xFDsseldorf");
    const ResolveCase &c = GetParam();
    const std::u16string windowsPath = c.windowsPath;
    if (c.hostRelative) {
        // The second argument is the verb that goes into a failure message, which gives "Cannot
        // open ...".
        EXPECT_EQ(fs.hostPath(windowsPath, u"open"), hostC(c.hostRelative));
    } else {
        EXPECT_EQ(failureOf([&] { (void)fs.hostPath(windowsPath, u"open"); }),
                  "Cannot open " + text(windowsPath) + ": " + c.reason);
    }
}

// Components match without regard to case. Repeated separators and "." are dropped, and ".." above
// the drive root stays at the root. An exact spelling beats a case-only duplicate, while two
// case-insensitive candidates without an exact one fail. A UNC path is an invalid name, and a
// letter not in the DriveMap is no drive.
INSTANTIATE_TEST_SUITE_P(Table, ResolveTest, ::testing::Values(
    ResolveCase{u"C:\\FS98\\GAUGES\\Clock.GAU", "FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"c:\\fs98\\gauges\\CLOCK.gau", "FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"C:\\\\FS98\\\\\\GAUGES\\.\\Clock.GAU", "FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"C:/FS98/AIRCRAFT/../GAUGES/Clock.GAU", "FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"C:\\..\\..\\..\\FS98\\GAUGES\\Clock.GAU", "FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"C:\\FS98\\GAUGES\\DUP.GAU", "FS98/GAUGES/DUP.GAU", nullptr},   // the exact name wins
    ResolveCase{u"C:\\FS98\\GAUGES\\dup.gau", nullptr, "Ambiguous name"},        // never a guess
    ResolveCase{u"C:\\FS98\\GAUGES\\Nope.GAU", nullptr, "No such file or directory"},
    ResolveCase{u"C:\\FS98\\GAUGES\\Clock.GAU\\x", nullptr, "No such file or directory"},
    ResolveCase{u"C:\\FS98\\GAUGES\\A:B.GAU", "FS98/GAUGES/a:b.GAU", nullptr},      // Wine reaches a colon
    ResolveCase{u"C:\\FS98\\GAUGES\\Tail.", nullptr, "No such file or directory"},  // but not a final dot
    ResolveCase{u"C:\\FS98\\GAUGES\\Who?", nullptr, "No such file or directory"},   // nor a wildcard
    ResolveCase{u"C:\\FS98\\GAUGES\\STRASSE.GAU", "FS98/GAUGES/STRASSE.GAU", nullptr},
    ResolveCase{u"C:\\FS98\\GAUGES\\STRAßE.GAU", "FS98/GAUGES/stra\xC3\x9F" "e.GAU", nullptr},  // ß stays ß
    ResolveCase{u"C:\\FS98\\GAUGES\\strasse.gau", "FS98/GAUGES/STRASSE.GAU", nullptr},
    ResolveCase{u"C:\\FS98\\GAUGES\\IDOT.GAU", nullptr, "No such file or directory"}, // ı stays ı
    ResolveCase{u"C:\\FS98\\GAUGES\\\u0131DOT.gau", "FS98/GAUGES/\xC4\xB1" "dot.GAU", nullptr},
    ResolveCase{u"C:\\FS98\\GAUGES\\SUN.GAU", nullptr, "No such file or directory"},  // ſ stays ſ
    ResolveCase{u"C:\\FS98\\GAUGES\\\u017fUN.gau", "FS98/GAUGES/\xC5\xBF" "un.GAU", nullptr},
    ResolveCase{u"C:\\FS98\\GAUGES\\D\uFFFDsseldorf", nullptr, "Ambiguous name"}, // two host names, one listed
    ResolveCase{u"\\\\server\\share", nullptr, "Invalid name"},
    ResolveCase{u"Q:\\FS98", nullptr, "No such drive"}));

TEST_F(WinFileSystemTest, DotDotNamesNeverLeaveTheirFolderOrTheDrive)
{
    onC("FS98/GAUGES/Clock.GAU");
    // A host name holding a backslash is one name on Linux; Windows could only read it as a path.
    onC("FS98/GAUGES/..\\x.GAU", "inside");
    tree.writeFile("prefix/x.GAU", "outside the drive");
    tree.writeFile("x.GAU", "outside the prefix");

    EXPECT_EQ(search(u"C:\\FS98\\GAUGES\\*.*", 0), Names{u"Clock.GAU"});
    // Two ".." steps from GAUGES reach C:\, where no x.GAU exists yet. Four steps stop at the
    // drive root rather than climbing to prefix/ or the tree root, so both searches are empty.
    EXPECT_EQ(search(u"C:\\FS98\\GAUGES\\..\\..\\x.GAU", 0), Names());
    EXPECT_EQ(search(u"C:\\FS98\\GAUGES\\..\\..\\..\\..\\x.GAU", 0), Names());
    // One ".." step is resolved as a path step to C:\FS98\x.GAU, which does not exist. The host
    // name "..\x.GAU" inside GAUGES is never matched by it.
    EXPECT_EQ(search(u"C:\\FS98\\GAUGES\\..\\x.GAU", 0), Names());
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(u"C:\\FS98\\GAUGES\\..\\x.GAU"); }),
              "Cannot get the length of C:\\FS98\\GAUGES\\..\\x.GAU: No such file or directory");
    // Only the fact of a failure is checked, whatever the reason. The three existence checks below
    // confirm that none of the outside files were touched.
    EXPECT_NE(failureOf([&] { fs.deleteFile(u"C:\\FS98\\GAUGES\\..\\..\\..\\..\\x.GAU"); }), "no failure");
    EXPECT_TRUE(tree.exists("prefix/x.GAU"));
    EXPECT_TRUE(tree.exists("x.GAU"));
    EXPECT_TRUE(tree.exists("prefix/drive_c/FS98/GAUGES/..\\x.GAU"));

    // Once C:\x.GAU exists, that is what ..\..\x.GAU names.
    onC("x.GAU", "root of C");
    // Three ".." steps from GAUGES go FS98, then C:\, then stay at C:\. 9 is the length of "root
    // of C".
    EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\..\\..\\..\\x.GAU"), 9);
}

// Every entry is listed as Wine lists it: stray bytes as U+FFFD, forbidden characters as they
// are. Those Wine reaches by name are reached; the others are missing.
TEST_F(WinFileSystemTest, NamesAreListedAsWineShowsThem)
{
    onC("G/ok.GAU");
    for (const char *name : {"bad\xff.GAU", "a:b.GAU", "q?.GAU", "tab\t.GAU", "pipe|.GAU", "star*.GAU"})
        onC("G/" + std::string(name));
    // Every entry is listed, including names with ':', '?', '|', '*' and tab. The byte that is not
    // UTF-8 shows as U+FFFD.
    EXPECT_EQ(search(u"C:\\G\\*.GAU", 0),
              (Names{u"a:b.GAU", u"bad\uFFFD.GAU", u"ok.GAU", u"pipe|.GAU", u"q?.GAU", u"star*.GAU", u"tab\t.GAU"}));
    // A name that merely starts with U+FEFF is a name like any other, kept whole.
    const std::u16string bom = u"\uFEFFbom.GAU";
    onC("H/" + platform::toUtf8(bom), "abc");
    EXPECT_EQ(search(u"C:\\H\\*.GAU", 0), Names{bom});
    EXPECT_EQ(fs.fileLength(u"C:\\H\\" + bom), 3);
    // Matching is case-insensitive even across a colon: "A:B.gau" finds the host name a:b.GAU.
    EXPECT_EQ(search(u"C:\\G\\A:B.gau", 0), Names{u"a:b.GAU"});
    EXPECT_EQ(fs.fileLength(u"C:\\G\\A:B.gau"), 0);
    // The U+FFFD spelling reaches the file with the stray byte because it is the only entry that
    // lists that way.
    EXPECT_EQ(fs.fileLength(u"C:\\G\\bad\uFFFD.GAU"), 0);
    // Names holding a wildcard or a control character are listed but cannot be reached by name, so
    // their length fails as missing.
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(u"C:\\G\\q?.GAU"); }),
              "Cannot get the length of C:\\G\\q?.GAU: No such file or directory");
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(u"C:\\G\\tab\t.GAU"); }),
              "Cannot get the length of C:\\G\\tab\t.GAU: No such file or directory");
}

TEST_F(WinFileSystemTest, DriveThatIsNotReadyFails)
{
    tree.addDrive('e', tree.path("no-medium"));
    // A new PrefixFileSystem is built after addDrive so that its DriveMap includes E:; the
    // fixture's fs was mapped before E: existed.
    PrefixFileSystem withE(DriveMap::fromPrefix(tree.path("prefix")));
    EXPECT_EQ(failureOf([&] { (void)withE.findFirst(u"E:\\*.*", Directory); }), "Cannot list E:\\: Drive not ready");
    EXPECT_EQ(failureOf([&] { (void)withE.attributes(u"E:\\x"); }), "Cannot read attributes of E:\\x: Drive not ready");
}

TEST_F(WinFileSystemTest, DriveListShowsEachDriveWithItsFolder)
{
    tree.addDrive('e', tree.path("no-medium"));
    PrefixFileSystem withE(DriveMap::fromPrefix(tree.path("prefix")));
    const std::vector<platform::DriveEntry> drives = withE.driveList();
    // Drives come in letter order, C then E. detail is the host root converted to UTF-16, and
    // ready is what separates a usable drive from E:.
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, u'C');
    EXPECT_EQ(drives[0].detail, platform::fromUtf8(withE.driveMap().drive(u'C')->hostRoot));
    EXPECT_TRUE(drives[0].ready);
    EXPECT_EQ(drives[1].letter, u'E');
    EXPECT_EQ(drives[1].detail, platform::fromUtf8(tree.path("no-medium")));
    EXPECT_FALSE(drives[1].ready);
}

// --- the directory search ---------------------------------------------------------------------------

TEST_F(WinFileSystemTest, ListsDotsFirstThenWineOrder)
{
    for (const char *name : {"_x", "B2", "Zulu", "9b", "b", "aB", "Alpha", "#a", "Ébc", "Ab"})
        onC("ORDER/" + std::string(name));
    // Dots come first, then names by upper-case code unit. For example '_' (0x5F) sorts after 'Z'
    // (0x5A), so _x follows Zulu. "Ab" and "aB" tie in upper case and keep raw order, 'A' (0x41)
    // before 'a' (0x61). U+00C9 sorts after every ASCII name.
    const Names expected = {u".",     u"..", u"#a", u"9b",   u"Ab",  u"aB",
                            u"Alpha", u"b",  u"B2", u"Zulu", u"_x", u"Ébc"};
    EXPECT_EQ(search(u"C:\\ORDER\\*.*", Directory), expected);
    // A pattern that ends in a backslash lists the whole folder, the same as "*.*", and the
    // lower-case folder spelling still resolves.
    EXPECT_EQ(search(u"c:\\order\\", Directory), expected);
}

// What stays itself in upper case sorts by its own code unit: after every ASCII name.
TEST_F(WinFileSystemTest, ListingOrderFollowsTheUpperCaseTable)
{
    for (const char *name : {"\xC5\xBF" "un", "sun", "\xC4\xB1" "dot", "IDOT", "idot", "stra\xC3\x9F" "e", "STRASSE",
                             "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "Zulu"})
        onC("ORDER/" + std::string(name));
    // Worked order: "STRASSE" precedes "straße" because at index 4 'S' (0x53) is below U+00DF,
    // which stays itself in upper case. Both U+00E9 forms become U+00C9, so they tie and sort by
    // raw code unit. U+0131 and U+017F stay themselves and come last.
    EXPECT_EQ(search(u"C:\\ORDER\\*", 0), (Names{u"IDOT", u"idot", u"STRASSE", u"stra\u00dfe", u"sun", u"Zulu",
                                                 u"\u00c9T\u00c9", u"\u00e9t\u00e9", u"\u0131dot", u"\u017fun"}));
    // "i*" matches IDOT and idot but not the U+0131 name, because that character does not fold to
    // I.
    EXPECT_EQ(search(u"C:\\ORDER\\i*", 0), (Names{u"IDOT", u"idot"}));
    // U+00E9 in a pattern folds like a name does, so it matches both the upper-case and the
    // lower-case form.
    EXPECT_EQ(search(u"C:\\ORDER\\\u00e9*", 0), (Names{u"\u00c9T\u00c9", u"\u00e9t\u00e9"}));
}

struct FilterCase
{
    const char16_t *pattern;
    int filter;
    const char16_t *expected; // names joined by '|'
};

class SearchFilterTest : public WinFileSystemTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(SearchFilterTest, ReturnsWhatTheFilterAdmits)
{
    // ro.gau gets mode 0444 and .hidden.GAU is a dot name. sub.GAU is a folder whose name fits
    // "*.GAU", and README has no extension. dangling.GAU points nowhere, and link.GAU points at
    // plain.GAU.
    onC("G/plain.GAU");
    ::chmod(onC("G/ro.gau").c_str(), 0444);
    onC("G/.hidden.GAU");
    onC("G/sub.GAU/");
    onC("G/README");
    link(hostC("G/nowhere"), hostC("G/dangling.GAU"));
    link(hostC("G/plain.GAU"), hostC("G/link.GAU"));
    const FilterCase &c = GetParam();
    EXPECT_EQ(search(c.pattern, c.filter), split(c.expected));
}

// Filter 0 admits files only, and Directory adds folders, plus "." and ".." for a whole-folder
// pattern. The hidden dot name and the dangling link never appear, because neither Hidden nor
// System is asked for. A pattern ending in a dot finds nothing here, README included. The drive
// root lists no dot entries.
INSTANTIATE_TEST_SUITE_P(Table, SearchFilterTest, ::testing::Values(
    FilterCase{u"C:\\G\\*.GAU", 0, u"link.GAU|plain.GAU|ro.gau"},
    FilterCase{u"C:\\G\\*.GAU", Directory, u"link.GAU|plain.GAU|ro.gau|sub.GAU"},
    FilterCase{u"C:\\G\\*.*", 0, u"link.GAU|plain.GAU|README|ro.gau"},
    FilterCase{u"C:\\G\\*.*", Directory, u".|..|link.GAU|plain.GAU|README|ro.gau|sub.GAU"},
    FilterCase{u"C:\\G\\", Directory, u".|..|link.GAU|plain.GAU|README|ro.gau|sub.GAU"},
    FilterCase{u"C:\\G\\PLAIN.gau", 0, u"plain.GAU"},
    FilterCase{u"C:\\G\\RO.GAU", 0, u"ro.gau"},
    FilterCase{u"C:\\G\\sub.gau", 0, u""},
    FilterCase{u"C:\\G\\sub.gau", Directory, u"sub.GAU"},
    FilterCase{u"C:\\G\\.hidden.GAU", Directory, u""},
    FilterCase{u"C:\\G\\dangling.GAU", Directory, u""},
    FilterCase{u"C:\\G\\p?ain.*", 0, u"plain.GAU"},
    FilterCase{u"C:\\G\\..\\G\\*.", 0, u""},
    FilterCase{u"C:\\Missing\\*.*", Directory, u""},
    FilterCase{u"C:\\G\\plain.GAU\\*.*", Directory, u""},
    FilterCase{u"C:\\*.*", Directory, u"G"},
    FilterCase{u"C:\\", Directory, u"G"}));

TEST_F(WinFileSystemTest, SearchEndsWithEmptyTextAndANewOneAbandonsTheOld)
{
    onC("A/one.GAU");
    onC("A/two.GAU");
    onC("B/three.GAU");
    // findNext before any findFirst returns empty. A second findFirst replaces the first search
    // outright, and findNext stays empty after the end.
    EXPECT_EQ(fs.findNext(), u"");
    EXPECT_EQ(fs.findFirst(u"C:\\A\\*.GAU", 0), u"one.GAU");
    EXPECT_EQ(fs.findFirst(u"C:\\B\\*.GAU", 0), u"three.GAU");
    EXPECT_EQ(fs.findNext(), u"");
    EXPECT_EQ(fs.findNext(), u"");
}

TEST_F(WinFileSystemTest, FolderThatCannotBeReadFails)
{
    onC("AIRCRAFT/Cessna/panel.cfg");
    // A hook returns an errno to fail the operation, or 0 to let it go on.
    const ScopedFaultHook hook([](FileOp op, std::u16string_view) { return op == FileOp::List ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(u"C:\\AIRCRAFT\\", Directory); }),
              "Cannot list C:\\AIRCRAFT\\: Permission denied");
}

// The seam is asked once per listing, when it starts, even when its first names need no reading.
TEST_F(WinFileSystemTest, AListingAsksTheSeamOnceWhenItStarts)
{
    onC("F/b.GAU");
    onC("F/a.GAU");
    int lists = 0;
    int error = 0;
    const ScopedFaultHook hook([&](FileOp op, std::u16string_view) {
        lists += op == FileOp::List ? 1 : 0;
        return op == FileOp::List ? error : 0;
    });
    // A whole listing, dots included, asks the seam once.
    EXPECT_EQ(search(u"C:\\F\\*.*", Directory), (Names{u".", u"..", u"a.GAU", u"b.GAU"}));
    EXPECT_EQ(lists, 1);
    error = EIO;
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(u"C:\\F\\*.*", Directory); }),
              "Cannot list C:\\F\\: Input/output error");
    // A findFirst that failed leaves no search behind, so findNext has nothing to give.
    EXPECT_EQ(fs.findNext(), u"");
    EXPECT_EQ(lists, 2);
}

// A search left at its dot entries, then one that reads its folder to the end.
TEST_F(WinFileSystemTest, ASearchLeftAtItsDotsGivesWayToTheNext)
{
    onC("F/sub/x.GAU");
    // The first search is abandoned after only its "." entry. The second must still list its own
    // folder fully.
    EXPECT_EQ(fs.findFirst(u"C:\\F\\*.*", Directory), u".");
    EXPECT_EQ(fs.findFirst(u"C:\\F\\SUB\\*.*", Directory), u".");
    EXPECT_EQ(fs.findNext(), u"..");
    EXPECT_EQ(fs.findNext(), u"x.GAU");
    EXPECT_EQ(fs.findNext(), u"");
}

TEST_F(WinFileSystemTest, ListsAHundredThousandEntries)
{
    const std::string folder = onC("BIG/");
    for (int i = 0; i < 100000; ++i) {
        char name[32];
        // Zero padding to six digits makes name order equal numeric order, so the first and last
        // listed names are g000000 and g099999.
        std::snprintf(name, sizeof name, "/g%06d.GAU", i);
        const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const Names names = search(u"C:\\BIG\\*.GAU", 0);
    ASSERT_EQ(names.size(), 100000u);
    EXPECT_EQ(names.front(), u"g000000.GAU");
    EXPECT_EQ(names.back(), u"g099999.GAU");
}

// --- attributes -------------------------------------------------------------------------------------

TEST_F(WinFileSystemTest, AttributesOfFoldersAndFiles)
{
    onC("F/");
    onC("F/file.GAU");
    // A folder reports Directory alone, and an ordinary file reports Archive; the lower-case path
    // resolves.
    EXPECT_EQ(fs.attributes(u"C:\\F"), Directory);
    EXPECT_EQ(fs.attributes(u"c:\\f\\FILE.gau"), Archive);
    EXPECT_EQ(failureOf([&] { (void)fs.attributes(u"C:\\F\\none"); }),
              "Cannot read attributes of C:\\F\\none: No such file or directory");
}

struct ModeCase
{
    mode_t mode;
    int expected;
};

class WriteBitsTest : public WinFileSystemTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(WriteBitsTest, ReadOnlyOnlyWithoutAnyWriteBit)
{
    ::chmod(onC("f.GAU").c_str(), GetParam().mode);
    EXPECT_EQ(fs.attributes(u"C:\\f.GAU"), GetParam().expected);
}

// ReadOnly appears only when owner, group and other all lack write. 0464 has group write and 0442
// has other write, so both stay plain Archive.
INSTANTIATE_TEST_SUITE_P(Table, WriteBitsTest, ::testing::Values(
    ModeCase{0644, Archive}, ModeCase{0444, Archive | ReadOnly}, ModeCase{0400, Archive | ReadOnly},
    ModeCase{0000, Archive | ReadOnly}, ModeCase{0464, Archive}, ModeCase{0442, Archive}));

TEST_F(WinFileSystemTest, DotNameIsHiddenWithoutStoredAttributes)
{
    onC(".secret.GAU");
    onC(".dotfolder/");
    // With no stored word, a leading dot alone makes the entry Hidden, for a file or a folder.
    EXPECT_EQ(fs.attributes(u"C:\\.secret.GAU"), Archive | Hidden);
    EXPECT_EQ(fs.attributes(u"C:\\.dotfolder"), Directory | Hidden);
}

struct DosAttribCase
{
    const char *name;
    const char *stored;
    int expected;
};

class DosAttribTest : public WinFileSystemTest, public ::testing::WithParamInterface<DosAttribCase>
{
};

TEST_P(DosAttribTest, StoredHiddenAndSystemWin)
{
    const DosAttribCase &c = GetParam();
    setDosAttrib(onC(c.name), c.stored);
    EXPECT_EQ(fs.attributes(u"C:\\" + platform::fromUtf8(c.name)), c.expected);
    // A Hidden or System entry drops out of a listing whose filter names neither flag.
    if (c.expected & (Hidden | System)) {
        EXPECT_EQ(fs.findFirst(u"C:\\*.GAU", Directory), u"");
    }
}

// The word is hexadecimal text. 0x2 gives Hidden and 0x4 gives System. 0x26 holds both of those
// plus 0x20, giving Archive | Hidden | System. The 0x1 bit does not become ReadOnly, which comes
// from the mode.
INSTANTIATE_TEST_SUITE_P(Table, DosAttribTest, ::testing::Values(
    DosAttribCase{"h.GAU", "0x2", Archive | Hidden},
    DosAttribCase{"s.GAU", "0x4", Archive | System},
    DosAttribCase{"hs.GAU", "0x26", Archive | Hidden | System},
    DosAttribCase{"ro.GAU", "0x1", Archive},          // only hidden and system are taken from it
    DosAttribCase{".dot0.GAU", "0x0", Archive | Hidden},  // a dot name is hidden whatever is stored,
    DosAttribCase{".dot4.GAU", "0x4", Archive | System | Hidden})); // as Wine's attrib shows it

// Where a sandbox refuses the call that reads the stored word relative to its folder, the word is
// read by path. Where every way is refused, a listing and the attribute word fail rather than take
// the word for none; the directory list leaves out the folders it cannot tell are visible.
struct RefusedReadCase
{
    const char *name;
    int error;
    bool everyWay;
    // The three results are joined by " ; ", and each is either its value or its failure message.
    const char *outcome; // the listing; the word of Hidden.GAU; the subfolders of C:\, each or its failure
};

// Lets gtest print the case by its name when a parameter is shown.
void PrintTo(const RefusedReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedStoredWordTest : public WinFileSystemTest, public ::testing::WithParamInterface<RefusedReadCase>
{
};

TEST_P(RefusedStoredWordTest, IsReadAnotherWayOrFails)
{
    setDosAttrib(onC("G/Hidden.GAU"), "0x2"); // skips where nothing can be stored
    onC("G/Plain.GAU");
    const RefusedReadCase &c = GetParam();
    // The folder-relative read of the stored word is always refused. everyWay also refuses the
    // read by path, so no way is left.
    std::vector<long> refused{getxattratCall()};
    if (c.everyWay)
        refused.push_back(getxattrCall());
    const std::string outcome = runWithCallsRefused(refused, c.error, [&] {
        std::string listing;
        std::string word;
        std::string folders;
        const std::string listingFailure = failureOf([&] {
            for (const std::u16string &name : search(u"C:\\G\\*.GAU", 0))
                listing += (listing.empty() ? "" : "|") + text(name);
        });
        const std::string wordFailure = failureOf([&] { word = std::to_string(fs.attributes(u"C:\\G\\Hidden.GAU")); });
        const std::string foldersFailure = failureOf([&] {
            for (const std::u16string &name : fs.subfolders(u"C:\\"))
                folders += (folders.empty() ? "" : "|") + text(name);
        });
        const auto either = [](const std::string &value, const std::string &failure) {
            return failure == "no failure" ? value : failure;
        };
        // The lambda's text is what runWithCallsRefused returns, so the outcome is compared as a
        // single string.
        return either(listing, listingFailure) + " ; " + either(word, wordFailure) + " ; "
               + either(folders, foldersFailure);
    });
    EXPECT_EQ(outcome, c.outcome);
}

// 34 is Archive (32) plus Hidden (2). When only the relative read is refused, the word is still
// read, Hidden.GAU stays out of the listing, and G is a visible folder. When every read is
// refused, the listing and the word fail and G is left out. ENODATA counts as nothing stored: 32
// and Hidden.GAU listed.
INSTANTIATE_TEST_SUITE_P(Table, RefusedStoredWordTest, ::testing::Values(
    RefusedReadCase{"RelativeNotPermitted", EPERM, false, "Plain.GAU ; 34 ; G"},
    RefusedReadCase{"RelativeFailing", EIO, false, "Plain.GAU ; 34 ; G"},
    RefusedReadCase{"RelativeDenied", EACCES, false, "Plain.GAU ; 34 ; G"},
    RefusedReadCase{"EveryWayNotPermitted", EPERM, true,
                    "Cannot read attributes of C:\\G\\Hidden.GAU: Operation not permitted ; "
                    "Cannot read attributes of C:\\G\\Hidden.GAU: Operation not permitted ; "},
    RefusedReadCase{"EveryWayFailing", EIO, true,
                    "Cannot read attributes of C:\\G\\Hidden.GAU: Input/output error ; "
                    "Cannot read attributes of C:\\G\\Hidden.GAU: Input/output error ; "},
    // What says "nothing stored" is taken at its word.
    RefusedReadCase{"EveryWaySaysNothingStored", ENODATA, true, "Hidden.GAU|Plain.GAU ; 32 ; G"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WinFileSystemTest, LinksAreFollowedAndDanglingOnesAreSystem)
{
    onC("real/");
    ::chmod(onC("ro.GAU").c_str(), 0444);
    link(hostC("real"), hostC("toFolder"));
    link(hostC("ro.GAU"), hostC("toFile.GAU"));
    link(hostC("gone"), hostC("dangling.GAU"));
    EXPECT_EQ(fs.attributes(u"C:\\toFolder"), Directory);
    EXPECT_EQ(fs.attributes(u"C:\\toFile.GAU"), Archive | ReadOnly);
    // Links are followed: a link to a folder is a Directory, and a link to a read-only file
    // carries ReadOnly. A dangling link is Archive | System.
    EXPECT_EQ(fs.attributes(u"C:\\dangling.GAU"), Archive | System);
}

// Attributes read while a listing is in progress answer as they would without it.
TEST_F(WinFileSystemTest, AttributesDuringAListingAreThoseOfTheEntries)
{
    onC("F/sub/");
    ::chmod(onC("F/ro.GAU").c_str(), 0444);
    onC("F/rw.GAU");
    link(hostC("F/ro.GAU"), hostC("F/link.GAU"));
    Names words;
    // The search uses "c:\f\" and the attributes use "C:\F\", so both spellings must reach the
    // same entries. "." and ".." resolve to F and C:\, both folders.
    for (std::u16string name = fs.findFirst(u"C:\\f\\", Directory); !name.empty(); name = fs.findNext())
        words.push_back(name + u'=' + platform::decimal(fs.attributes(u"C:\\F\\" + name)));
    // 16 is Directory. 33 is Archive (32) plus ReadOnly (1) and applies to ro.GAU and, through the
    // link, link.GAU. 32 is Archive alone.
    EXPECT_EQ(words, (Names{u".=16", u"..=16", u"link.GAU=33", u"ro.GAU=33", u"rw.GAU=32", u"sub=16"}));
}

struct ChangeAfterListingCase
{
    const char *label;
    std::function<void(WinFileSystem &)> change;
    const char *expected; // the word of C:\F\a.GAU afterwards, or its failure
};

void PrintTo(const ChangeAfterListingCase &c, std::ostream *out)
{
    *out << c.label;
}

class ChangeAfterListingTest : public WinFileSystemTest, public ::testing::WithParamInterface<ChangeAfterListingCase>
{
};

// A change made through the file system object after a listing is seen by the next attributes().
TEST_P(ChangeAfterListingTest, AttributesSeeTheChange)
{
    setDosAttrib(onC("probe"), "0x0"); // skips where nothing can be stored
    onC("F/a.GAU");
    onC("F/b.GAU");
    onC("F/c.GAU");
    ASSERT_EQ(fs.findFirst(u"C:\\F\\*.GAU", 0), u"a.GAU");
    // Reading attributes once while the search is open sets up the case in which a later change
    // must still be seen.
    ASSERT_EQ(fs.attributes(u"C:\\F\\a.GAU"), Archive);
    GetParam().change(fs);
    std::string word;
    try {
        word = std::to_string(fs.attributes(u"C:\\F\\a.GAU"));
    } catch (const PlatformError &error) {
        word = text(error.message());
    }
    EXPECT_EQ(word, GetParam().expected);
    // The listing continues with b.GAU even after a.GAU has changed or been deleted.
    EXPECT_EQ(fs.findNext(), u"b.GAU"); // the search itself goes on
}

// hidden gives 32 + 2 = 34 and system gives 32 + 4 = 36. Once the file is deleted, the read fails
// as missing.
INSTANTIATE_TEST_SUITE_P(Table, ChangeAfterListingTest, ::testing::Values(
    ChangeAfterListingCase{"hidden", [](WinFileSystem &fs) { fs.setAttributes(u"C:\\F\\a.GAU", Hidden); }, "34"},
    ChangeAfterListingCase{"system", [](WinFileSystem &fs) { fs.setAttributes(u"C:\\F\\a.GAU", System); }, "36"},
    ChangeAfterListingCase{"deleted", [](WinFileSystem &fs) { fs.deleteFile(u"C:\\F\\a.GAU"); },
                           "Cannot read attributes of C:\\F\\a.GAU: No such file or directory"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- length and text --------------------------------------------------------------------------------

TEST_F(WinFileSystemTest, FileLengthIsSixtyFourBit)
{
    onC("G/Clock.GAU", std::string(1234, 'x'));
    const std::string big = onC("G/Huge.GAU");
    // 5LL << 30 is 5368709120 bytes, beyond 32 bits. truncate extends the empty file to that
    // length without writing data.
    ASSERT_EQ(::truncate(big.c_str(), 5LL << 30), 0);
    EXPECT_EQ(fs.fileLength(u"C:\\G\\clock.gau"), 1234);
    EXPECT_EQ(fs.fileLength(u"C:\\G\\Huge.GAU"), 5LL << 30);
    // A folder has no length; the errno text "Is a directory" becomes the reason.
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(u"C:\\G"); }), "Cannot get the length of C:\\G: Is a directory");
}

TEST_F(WinFileSystemTest, OpenTextFindsTheFileWithoutRegardToCase)
{
    // The CR LF ending is stored in the file. readLine returns the line without it, and "c172"
    // must find C172 regardless of case.
    onC("AIRCRAFT/C172/PANEL.CFG", "gauge00=Compass, 1, 1\r\n");
    platform::TextFileReader reader = fs.openText(u"C:\\AIRCRAFT\\c172\\panel.cfg");
    ASSERT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), u"gauge00=Compass, 1, 1");
    EXPECT_EQ(failureOf([&] { (void)fs.openText(u"C:\\AIRCRAFT\\none.cfg"); }),
              "Cannot open C:\\AIRCRAFT\\none.cfg: No such file or directory");
}

// --- folders for the drive and directory lists ------------------------------------------------------

TEST_F(WinFileSystemTest, CanonicalFolderSpellsNamesAsStored)
{
    onC("FS98/GAUGES/Clock.GAU");
    // Names come back as stored and the drive letter upper case. A trailing backslash is dropped
    // except at the root, which stays "C:\". ".." is resolved.
    EXPECT_EQ(fs.canonicalFolder(u"c:\\fs98\\gauges"), u"C:\\FS98\\GAUGES");
    EXPECT_EQ(fs.canonicalFolder(u"c:\\fs98\\gauges\\"), u"C:\\FS98\\GAUGES");
    EXPECT_EQ(fs.canonicalFolder(u"C:\\FS98\\.."), u"C:\\");
    EXPECT_EQ(fs.canonicalFolder(u"c:\\"), u"C:\\");
    EXPECT_EQ(fs.hostPath(u"C:\\fs98", u"open"), hostC("FS98"));
    EXPECT_EQ(failureOf([&] { (void)fs.canonicalFolder(u"C:\\none"); }), "Cannot open C:\\none: No such file or directory");
    EXPECT_EQ(failureOf([&] { (void)fs.canonicalFolder(u"C:\\FS98\\GAUGES\\Clock.GAU"); }),
              "Cannot open C:\\FS98\\GAUGES\\Clock.GAU: Not a directory");
    // A List fault makes canonicalFolder fail, so it reads folders by listing them; failures are
    // worded with "open".
    const ScopedFaultHook hook([](FileOp op, std::u16string_view) { return op == FileOp::List ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { (void)fs.canonicalFolder(u"C:\\FS98"); }), "Cannot open C:\\FS98: Permission denied");
}

// Within a run the folders found are kept with their names as stored; a later spelling in another
// case still gives those.
TEST_F(WinFileSystemTest, CanonicalFolderWithinARunSpellsNamesAsStored)
{
    onC("FS98/GAUGES/Clock.GAU");
    // The run lasts until the end of the test. fileLength walks the folders first, and later
    // lower-case or ".."-laden spellings still give the stored names.
    const WinFileSystem::RunScope run(fs);
    EXPECT_EQ(fs.fileLength(u"c:\\fs98\\gauges\\clock.gau"), 0);
    EXPECT_EQ(fs.canonicalFolder(u"c:\\fs98\\gauges"), u"C:\\FS98\\GAUGES");
    EXPECT_EQ(fs.canonicalFolder(u"C:\\FS98\\GAUGES\\..\\gauges\\"), u"C:\\FS98\\GAUGES");
}

TEST_F(WinFileSystemTest, SubfoldersAreTheVisibleFoldersSortedWithoutRegardToCase)
{
    for (const char *name : {"b/", "A/", "c/", ".hidden/", "d.GAU", "real/"})
        onC("P/" + std::string(name));
    link(hostC("P/real"), hostC("P/Linked"));
    link(hostC("P/gone"), hostC("P/dangling"));
    // Only folders that are visible count: the dot folder, the file and the dangling link are out,
    // and a link to a folder counts. Order is case-insensitive: A, b, c, Linked, real.
    EXPECT_EQ(fs.subfolders(u"c:\\p"), (Names{u"A", u"b", u"c", u"Linked", u"real"}));
    EXPECT_EQ(fs.subfolders(u"C:\\"), Names{u"P"});
    EXPECT_EQ(failureOf([&] { (void)fs.subfolders(u"C:\\P\\d.GAU"); }), "Cannot list C:\\P\\d.GAU: Not a directory");
}

TEST_F(WinFileSystemTest, DanglingLinksAreTheLinksNoListingShows)
{
    onC("P/real.GAU");
    link(hostC("P/real.GAU"), hostC("P/fine.GAU"));
    link(hostC("P/gone"), hostC("P/Dangling.GAU"));
    // The relative target "loop" names the link itself, so it never resolves. Both it and
    // Dangling.GAU are what the listing below leaves out, even with Hidden and System asked for.
    link("loop", hostC("P/loop"));
    EXPECT_EQ(fs.danglingLinks(u"c:\\p"), (Names{u"Dangling.GAU", u"loop"}));
    EXPECT_EQ(search(u"C:\\P\\*", Directory | Hidden | System), (Names{u".", u"..", u"fine.GAU", u"real.GAU"}));
}

TEST_F(WinFileSystemTest, ExistsAndFolderIdentity)
{
    onC("FS98/GAUGES/Clock.GAU");
    link(hostC("FS98/GAUGES"), hostC("Linked"));
    EXPECT_TRUE(fs.exists(u"C:\\"));
    EXPECT_TRUE(fs.exists(u"c:\\fs98\\gauges\\CLOCK.gau"));
    EXPECT_FALSE(fs.exists(u"C:\\FS98\\GAUGES\\None.GAU"));
    // A link to GAUGES has the same identity as GAUGES itself, and distinct folders differ. A file
    // has no folder identity.
    EXPECT_EQ(fs.folderIdentity(u"C:\\Linked"), fs.folderIdentity(u"C:\\FS98\\GAUGES"));
    EXPECT_NE(fs.folderIdentity(u"C:\\FS98"), fs.folderIdentity(u"C:\\FS98\\GAUGES"));
    EXPECT_EQ(failureOf([&] { (void)fs.folderIdentity(u"C:\\FS98\\GAUGES\\Clock.GAU"); }),
              "Cannot read attributes of C:\\FS98\\GAUGES\\Clock.GAU: Not a directory");
}

// --- copy -----------------------------------------------------------------------------------------------

class CopyTest : public WinFileSystemTest
{
protected:
    CopyTest()
    {
        onC("G/Clock.gau", source);
        onC("Backup/");
    }

    // Everything in the backup folder, dot names (a left-over temporary file) included.
    [[nodiscard]] std::vector<std::string> backupEntries() const { return fixtures::filesIn(hostC("Backup")); }

    // 200 * 1024 + 7 = 204807 bytes, so the content is not a round size.
    const std::string source = std::string(200 * 1024 + 7, 'g');
    const std::u16string from = u"C:\\G\\Clock.gau";
    // The destination is spelled with an upper-case extension, so the copy's name comes from `to`,
    // not from the source.
    const std::u16string to = u"C:\\Backup\\Clock.GAU";
};

std::string joinedNames(const std::vector<std::string> &names)
{
    std::string joined;
    for (const std::string &name : names)
        joined += name + ' ';
    return joined;
}

TEST_F(CopyTest, CopiesTheBytesUnderTheNewNameAndLeavesTheSource)
{
    // The source is found without regard to case, and the copy is created under the spelling given
    // in `to`.
    fs.copyFile(u"c:\\g\\CLOCK.GAU", to);
    EXPECT_EQ(tree.read("prefix/drive_c/Backup/Clock.GAU"), source);
    EXPECT_EQ(tree.read("prefix/drive_c/G/Clock.gau"), source);
    EXPECT_EQ(backupEntries(), std::vector<std::string>{"Clock.GAU"});
}

TEST_F(CopyTest, NeverReplacesAFileOfTheSameNameInAnyCase)
{
    onC("Backup/CLOCK.gau", "older backup");
    // CLOCK.gau and Clock.GAU collide without regard to case, so the copy fails and keeps the
    // older backup. Copying onto the source under another case fails the same way.
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), "Cannot copy C:\\Backup\\Clock.GAU: File exists");
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, u"C:\\G\\CLOCK.GAU"); }), "Cannot copy C:\\G\\CLOCK.GAU: File exists");
    EXPECT_EQ(tree.read("prefix/drive_c/Backup/CLOCK.gau"), "older backup");
    EXPECT_EQ(tree.read("prefix/drive_c/G/Clock.gau"), source);
    EXPECT_EQ(backupEntries(), std::vector<std::string>{"CLOCK.gau"});
}

TEST_F(CopyTest, AFileThatAppearsDuringTheCopyIsNotReplaced)
{
    int writes = 0;
    const ScopedFaultHook hook([&](FileOp op, std::u16string_view) {
        // On the second CopyWrite call, the target name is created behind the copy's back; the
        // copy must then fail with File exists rather than replace it.
        if (op == FileOp::CopyWrite && ++writes == 2)
            tree.writeFile("prefix/drive_c/Backup/Clock.GAU", "written meanwhile");
        return 0;
    });
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), "Cannot copy C:\\Backup\\Clock.GAU: File exists");
    EXPECT_EQ(tree.read("prefix/drive_c/Backup/Clock.GAU"), "written meanwhile");
    // Only the file written meanwhile remains; no temporary entry is left in Backup.
    EXPECT_EQ(backupEntries(), std::vector<std::string>{"Clock.GAU"});
}

TEST_F(CopyTest, MissingEndsAreNamedInTheFailure)
{
    // The failure names whichever end is missing: the source for a missing file, the destination
    // for a missing folder. A folder as source fails with Is a directory.
    EXPECT_EQ(failureOf([&] { fs.copyFile(u"C:\\G\\None.GAU", to); }),
              "Cannot copy C:\\G\\None.GAU: No such file or directory");
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, u"C:\\NoFolder\\Clock.GAU"); }),
              "Cannot copy C:\\NoFolder\\Clock.GAU: No such file or directory");
    EXPECT_EQ(failureOf([&] { fs.copyFile(u"C:\\G", to); }), "Cannot copy C:\\G: Is a directory");
    EXPECT_TRUE(backupEntries().empty());
}

// Into the folder of the source itself: the copy joins the reading the source was listed in.
TEST_F(CopyTest, CopyBesideTheSourceInARun)
{
    const WinFileSystem::RunScope run(fs);
    ASSERT_EQ(fs.findFirst(u"C:\\G\\*.GAU", 0), u"Clock.gau");
    // The ListedFile keeps the entry for use after later calls. Within the run it serves as the
    // source for forty copies and the final delete.
    const platform::ListedFile clock = fs.foundFile();
    EXPECT_EQ(fs.fileLength(clock), std::int64_t(source.size()));
    for (int i = 0; i < 40; ++i)
        fs.copyFile(clock, u"C:\\G\\Copy" + platform::decimal(i) + u".GAU");
    // 41 is the forty copies Copy0 to Copy39 plus the original.
    EXPECT_EQ(search(u"C:\\G\\*.GAU", 0).size(), 41u);
    fs.deleteFile(clock);
    EXPECT_FALSE(tree.exists("prefix/drive_c/G/Clock.gau"));
    EXPECT_EQ(tree.read("prefix/drive_c/G/Copy39.GAU"), source);
}

struct CopyFaultCase
{
    FileOp op;
    int call; // which call of the seam for `op` fails
    int error;
    const char *message;
};

class CopyFaultTest : public CopyTest, public ::testing::WithParamInterface<CopyFaultCase>
{
};

TEST_P(CopyFaultTest, FailureLeavesNoFileBehind)
{
    const CopyFaultCase &c = GetParam();
    int calls = 0;
    // Only the c.call-th call of the seam for c.op fails. Every other call, and every other
    // operation, returns 0.
    const ScopedFaultHook hook([&](FileOp op, std::u16string_view) { return op == c.op && ++calls == c.call ? c.error : 0; });
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), c.message);
    EXPECT_TRUE(backupEntries().empty()) << joinedNames(backupEntries());
    EXPECT_EQ(tree.read("prefix/drive_c/G/Clock.gau"), source);
}

// The seam is asked once before each end is opened, before each read and write, and before the flush.
INSTANTIATE_TEST_SUITE_P(Table, CopyFaultTest, ::testing::Values(
    CopyFaultCase{FileOp::CopyRead, 1, EIO, "Cannot copy C:\\G\\Clock.gau: Input/output error"},
    CopyFaultCase{FileOp::CopyRead, 3, EIO, "Cannot copy C:\\G\\Clock.gau: Input/output error"},
    CopyFaultCase{FileOp::CopyWrite, 1, EACCES, "Cannot copy C:\\Backup\\Clock.GAU: Permission denied"},
    CopyFaultCase{FileOp::CopyWrite, 2, ENOSPC, "Cannot copy C:\\Backup\\Clock.GAU: No space left on device"},
    CopyFaultCase{FileOp::CopyWrite, 6, EIO, "Cannot copy C:\\Backup\\Clock.GAU: Input/output error"}));

// A copy into a folder takes its name from the listed file's own bytes, which need not be UTF-8:
// whole, or its stem and ".GAU". Progress and failures name it as a listing shows it.
struct CopyNameCase
{
    const char *name;
    // Host bytes of the source name, which need not be UTF-8.
    std::string source; // the host name in C:\G
    WinFileSystem::CopyName naming;
    // Expected host bytes of the copy's name in Backup.
    std::string copy; // the copy's host name in C:\Backup
    // The name as a listing would show it, with U+FFFD for each stray byte.
    std::u16string shown;
};

void PrintTo(const CopyNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class CopyNameTest : public WinFileSystemTest, public ::testing::WithParamInterface<CopyNameCase>
{
};

TEST_P(CopyNameTest, KeepsTheSourcesBytes)
{
    const CopyNameCase &c = GetParam();
    onC("G/" + c.source, "gauge bytes");
    onC("Backup/");
    std::vector<std::u16string> written;
    const ScopedFaultHook hook([&](FileOp op, std::u16string_view path) {
        if (op == FileOp::CopyWrite)
            written.emplace_back(path);
        return 0;
    });
    // A "*" search with filter 0 yields the single file and no dot entries, so the first result is
    // the source.
    ASSERT_FALSE(fs.findFirst(u"C:\\G\\*", 0).empty());
    const platform::ListedFile file = fs.foundFile();
    EXPECT_EQ(WinFileSystem::copyShownName(file, c.naming), c.shown);
    fs.copyInto(file, u"C:\\Backup", c.naming);
    EXPECT_EQ(fixtures::hostNamesIn(hostC("Backup")), std::vector<std::string>{c.copy});
    EXPECT_EQ(fixtures::hostNamesIn(hostC("G")), std::vector<std::string>{c.source});
    ASSERT_FALSE(written.empty());
    // The first path handed to the CopyWrite seam is the destination in its shown spelling.
    EXPECT_EQ(text(written.front()), text(u"C:\\Backup\\" + c.shown));
    // The copy is the name a listing of the folder now shows, and holds the bytes.
    EXPECT_EQ(search(u"C:\\Backup\\*", 0), Names{c.shown});
    EXPECT_EQ(tree.read("prefix/drive_c/Backup/" + c.copy), "gauge bytes");
}

using Naming = WinFileSystem::CopyName;

// Stem replaces only the last extension with ".GAU", or appends it when there is none. Source
// keeps the host bytes whole. The shown name in every case replaces stray or cut UTF-8 bytes with
// U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyNameTest,
    ::testing::Values(
        CopyNameCase{"Plain", "Clock.gau", Naming::Stem, "Clock.GAU", u"Clock.GAU"},
        CopyNameCase{"PlainAsItIs", "Clock.gau", Naming::Source, "Clock.gau", u"Clock.gau"},
        CopyNameCase{"StrayByte", "Lat\xE9.gau", Naming::Stem, "Lat\xE9.GAU", u"Lat\uFFFD.GAU"},
        CopyNameCase{"StrayByteAsItIs", "Lat\xE9.GAU", Naming::Source, "Lat\xE9.GAU", u"Lat\uFFFD.GAU"},
        CopyNameCase{"CutSequence", "Cut\xE2\x82.gau", Naming::Stem, "Cut\xE2\x82.GAU", u"Cut\uFFFD.GAU"},
        CopyNameCase{"CutSequenceAsItIs", "Cut\xE2\x82.GAU", Naming::Source, "Cut\xE2\x82.GAU", u"Cut\uFFFD.GAU"},
        CopyNameCase{"DotsInTheStem", "a.b\xE9.gau", Naming::Stem, "a.b\xE9.GAU", u"a.b\uFFFD.GAU"},
        CopyNameCase{"NoExtension", "Bare\xFF", Naming::Stem, "Bare\xFF.GAU", u"Bare\uFFFD.GAU"}),
    [](const ::testing::TestParamInfo<CopyNameCase> &info) { return std::string(info.param.name); });

// Taken goes by what a listing shows: other bytes that list alike take the name too.
TEST_F(WinFileSystemTest, CopyIntoNeverTakesANameListedAlike)
{
    onC("G/Lat\xE9.gau", "new");
    onC("Backup/LAT\xE8.GAU", "older");
    ASSERT_FALSE(fs.findFirst(u"C:\\G\\*", 0).empty());
    const platform::ListedFile file = fs.foundFile();
    EXPECT_EQ(failureOf([&] { fs.copyInto(file, u"C:\\Backup\\", WinFileSystem::CopyName::Stem); }),
              text(u"Cannot copy C:\\Backup\\Lat\uFFFD.GAU: File exists"));
    EXPECT_EQ(failureOf([&] { fs.copyInto(file, u"C:\\None", WinFileSystem::CopyName::Stem); }),
              text(u"Cannot copy C:\\None\\Lat\uFFFD.GAU: No such file or directory"));
    // After both failures, Backup holds only the older file with its own content.
    EXPECT_EQ(fixtures::hostNamesIn(hostC("Backup")), std::vector<std::string>{"LAT\xE8.GAU"});
    EXPECT_EQ(tree.read("prefix/drive_c/Backup/LAT\xE8.GAU"), "older");
}

// Every name a folder holds, whatever it names, where a listing leaves out all but files and folders.
TEST_F(WinFileSystemTest, AllNamesHoldsEveryKindOfEntry)
{
    onC("G/Plain.GAU");
    onC("G/Folder.GAU/");
    onC("G/.Dot.GAU");
    link(hostC("G/gone"), hostC("G/Dangling.GAU"));
    // A symlink to a device node. mkfifo and mknod with S_IFSOCK add a pipe and a socket node, so
    // every kind of entry is present.
    link("/dev/null", hostC("G/Device.GAU"));
    ASSERT_EQ(::mkfifo(hostC("G/Pipe.GAU").c_str(), 0644), 0);
    ASSERT_EQ(::mknod(hostC("G/Socket.GAU").c_str(), S_IFSOCK | 0644, 0), 0);
    onC("G/Odd\xE9.GAU");
    // allNames returns every entry, sorted without regard to case. The search below, even with
    // Hidden and System, shows only folders and regular files, dot names included.
    EXPECT_EQ(fs.allNames(u"C:\\G"), (Names{u".Dot.GAU", u"Dangling.GAU", u"Device.GAU", u"Folder.GAU", u"Odd\uFFFD.GAU",
                                             u"Pipe.GAU", u"Plain.GAU", u"Socket.GAU"}));
    EXPECT_EQ(search(u"C:\\G\\*", Directory | Hidden | System),
              (Names{u".", u"..", u".Dot.GAU", u"Folder.GAU", u"Odd\uFFFD.GAU", u"Plain.GAU"}));
    EXPECT_EQ(failureOf([&] { (void)fs.allNames(u"C:\\None"); }), "Cannot list C:\\None: No such file or directory");
}

// --- a copy under a temporary name, ended by a signal --------------------------------------------

struct SignalCase
{
    int signal;
    std::string name;
};

void PrintTo(const SignalCase &c, std::ostream *out)
{
    *out << c.name;
}

// Every catchable signal whose default action ends the process, real-time ones included.
std::vector<SignalCase> endingSignals()
{
    std::vector<SignalCase> cases{
        {SIGHUP, "HUP"},   {SIGINT, "INT"},     {SIGQUIT, "QUIT"},     {SIGILL, "ILL"},   {SIGTRAP, "TRAP"},
        {SIGABRT, "ABRT"}, {SIGBUS, "BUS"},     {SIGFPE, "FPE"},       {SIGUSR1, "USR1"}, {SIGSEGV, "SEGV"},
        {SIGUSR2, "USR2"}, {SIGPIPE, "PIPE"},   {SIGALRM, "ALRM"},     {SIGTERM, "TERM"}, {SIGSTKFLT, "STKFLT"},
        {SIGXCPU, "XCPU"}, {SIGXFSZ, "XFSZ"},   {SIGVTALRM, "VTALRM"}, {SIGPROF, "PROF"}, {SIGIO, "IO"},
        {SIGPWR, "PWR"},   {SIGSYS, "SYS"}};
    // The lowest two real-time signals and the highest are added after the fixed list.
    cases.push_back({SIGRTMIN, "RTMIN"});
    cases.push_back({SIGRTMIN + 1, "RTMIN1"});
    cases.push_back({SIGRTMAX, "RTMAX"});
    return cases;
}

class CopySignalTest : public CopyTest, public ::testing::WithParamInterface<SignalCase>
{
protected:
    [[nodiscard]] bool temporaryExists() const
    {
        const std::vector<std::string> entries = backupEntries();
        // Detects the named temporary file that copyFile creates in the destination folder while
        // the copy runs.
        return std::any_of(entries.begin(), entries.end(),
                           [](const std::string &name) { return name.starts_with(".dialtrim-copy-"); });
    }

    // Copies in a child process, where the file system has no unnamed files, with the signal under
    // `disposition` and raised while the temporary file exists. Returns the child's wait status;
    // it exits 0 when the copy went through and the signal's disposition is as it was.
    int copyRaisingInChild(sighandler_t disposition)
    {
        const int signal = GetParam().signal;
        const pid_t child = ::fork();
        // The parent only waits and hands back the raw wait status for WIFSIGNALED and WIFEXITED.
        if (child != 0) {
            int status = -1;
            ::waitpid(child, &status, 0);
            return status;
        }
        // A zero core limit keeps signals whose default action dumps core from writing core files.
        const rlimit noCoreFile{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCoreFile);
        ::signal(signal, disposition);
        bool raised = false;
        // Refusing CopyUnnamed makes the copy use a named temporary file. The signal is raised
        // once, on the first write after that file appears.
        const ScopedFaultHook hook([&](FileOp op, std::u16string_view) {
            if (op == FileOp::CopyUnnamed)
                return EOPNOTSUPP;
            if (op == FileOp::CopyWrite && !raised && temporaryExists()) {
                raised = true;
                ::raise(signal);
            }
            return 0;
        });
        // Exit codes: 2 means the copy threw and 3 means the signal was never raised. _exit keeps
        // the child from returning into the test runner or running exit handlers.
        try {
            fs.copyFile(from, to);
        } catch (const PlatformError &) {
            ::_exit(2);
        }
        if (!raised)
            ::_exit(3);
        ::_exit(::signal(signal, SIG_DFL) == disposition ? 0 : 4);
    }
};

TEST_P(CopySignalTest, EndsTheProcessWithoutLeavingTheTemporaryFile)
{
    const int status = copyRaisingInChild(SIG_DFL);
    // Under the default disposition the child must die by this exact signal, and Backup must hold
    // no temporary file afterwards.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << "wait status " << status;
    EXPECT_TRUE(backupEntries().empty()) << joinedNames(backupEntries());
    EXPECT_EQ(tree.read("prefix/drive_c/G/Clock.gau"), source);
}

// An ignored signal ends nothing, with or without a copy under way.
TEST_P(CopySignalTest, AnIgnoredSignalStaysIgnored)
{
    const int status = copyRaisingInChild(SIG_IGN);
    // Under SIG_IGN the copy must finish with exit 0, leaving the whole copy under its final name.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(backupEntries(), std::vector<std::string>{"Clock.GAU"});
    EXPECT_EQ(tree.read("prefix/drive_c/Backup/Clock.GAU"), source);
}

INSTANTIATE_TEST_SUITE_P(Table, CopySignalTest, ::testing::ValuesIn(endingSignals()),
                         [](const auto &info) { return info.param.name; });

// Once a copy is through, every signal's disposition and the signal mask are what they were.
TEST_F(CopyTest, SignalDispositionsAndMaskComeBackAsTheyWere)
{
    // An own handler on SIGUSR1, SIG_IGN on SIGHUP and SIGUSR2 blocked make the dispositions and
    // mask differ from the defaults, so restoring any of them is checked.
    struct sigaction own {};
    own.sa_handler = [](int) {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction ownBefore {};
    struct sigaction ignoreBefore {};
    ::sigaction(SIGUSR1, &own, &ownBefore);
    ::sigaction(SIGHUP, &ignore, &ignoreBefore);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    sigset_t maskBefore;
    ::sigprocmask(SIG_BLOCK, &blocked, &maskBefore);

    const auto dispositions = [] {
        std::vector<std::pair<void *, int>> all;
        // Snapshots every signal's handler and meaningful flags, from 1 below NSIG; sigaction with
        // a null new action only reads.
        for (int signal = 1; signal < NSIG; ++signal) {
            struct sigaction action {};
            ::sigaction(signal, nullptr, &action);
            // The C library adds its own restorer flag to any action it installs.
            constexpr int meaningful = SA_SIGINFO | SA_RESTART | SA_NODEFER | SA_RESETHAND | SA_ONSTACK;
            all.emplace_back(reinterpret_cast<void *>(action.sa_handler), action.sa_flags & meaningful);
        }
        return all;
    };
    const auto mask = [] {
        sigset_t now;
        ::sigprocmask(SIG_SETMASK, nullptr, &now);
        std::vector<int> members;
        for (int signal = 1; signal < NSIG; ++signal)
            members.push_back(sigismember(&now, signal));
        return members;
    };
    const auto dispositionsBefore = dispositions();
    const auto membersBefore = mask();
    {
        // Refusing CopyUnnamed forces the named temporary path, which is the one that changes
        // signal handling during the copy.
        const ScopedFaultHook hook([](FileOp op, std::u16string_view) { return op == FileOp::CopyUnnamed ? EOPNOTSUPP : 0; });
        fs.copyFile(from, to);
    }
    EXPECT_EQ(dispositions(), dispositionsBefore);
    EXPECT_EQ(mask(), membersBefore);
    EXPECT_EQ(backupEntries(), std::vector<std::string>{"Clock.GAU"});

    ::sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
    ::sigaction(SIGHUP, &ignoreBefore, nullptr);
    ::sigaction(SIGUSR1, &ownBefore, nullptr);
}

// --- delete and set attributes ----------------------------------------------------------------------

TEST_F(WinFileSystemTest, DeleteRemovesOneFile)
{
    onC("FS98/GAUGES/Clock.GAU");
    onC("FS98/GAUGES/Compass.GAU");
    // The lower-case path deletes Clock.GAU alone; a second delete fails because the file is gone.
    fs.deleteFile(u"c:\\fs98\\gauges\\clock.gau");
    EXPECT_FALSE(tree.exists("prefix/drive_c/FS98/GAUGES/Clock.GAU"));
    EXPECT_TRUE(tree.exists("prefix/drive_c/FS98/GAUGES/Compass.GAU"));
    EXPECT_EQ(failureOf([&] { fs.deleteFile(u"C:\\FS98\\GAUGES\\Clock.GAU"); }),
              "Cannot delete C:\\FS98\\GAUGES\\Clock.GAU: No such file or directory");
}

TEST_F(WinFileSystemTest, DeleteRemovesALinkNeverItsTarget)
{
    onC("G/Target.GAU", "keep");
    link(hostC("G/Target.GAU"), hostC("G/Link.GAU"));
    link(hostC("G/gone"), hostC("G/Dangling.GAU"));
    // The link is removed, never its target. A dangling link can be deleted by name even though no
    // listing shows it.
    fs.deleteFile(u"C:\\G\\Link.GAU");
    fs.deleteFile(u"C:\\G\\Dangling.GAU");
    EXPECT_EQ(fixtures::filesIn(hostC("G")), std::vector<std::string>{"Target.GAU"});
    EXPECT_EQ(tree.read("prefix/drive_c/G/Target.GAU"), "keep");
}

TEST_F(WinFileSystemTest, DeleteRefusesFoldersAndReadOnlyFiles)
{
    onC("G/sub/");
    ::chmod(onC("G/ro.GAU").c_str(), 0444);
    // A folder cannot be deleted, and neither can a file without any write bit, which reports
    // Permission denied. Setting attributes to 0 lifts read-only, and the delete then succeeds.
    EXPECT_EQ(failureOf([&] { fs.deleteFile(u"C:\\G\\sub"); }), "Cannot delete C:\\G\\sub: Is a directory");
    EXPECT_EQ(failureOf([&] { fs.deleteFile(u"C:\\G\\ro.GAU"); }), "Cannot delete C:\\G\\ro.GAU: Permission denied");
    EXPECT_TRUE(tree.exists("prefix/drive_c/G/sub"));
    ASSERT_TRUE(tree.exists("prefix/drive_c/G/ro.GAU"));
    fs.setAttributes(u"C:\\G\\ro.GAU", 0);
    fs.deleteFile(u"C:\\G\\ro.GAU");
    EXPECT_FALSE(tree.exists("prefix/drive_c/G/ro.GAU"));
}

TEST_F(WinFileSystemTest, DeleteThatTheSystemRefusesLeavesTheFile)
{
    onC("FS98/GAUGES/Clock.GAU");
    const ScopedFaultHook hook([](FileOp op, std::u16string_view) { return op == FileOp::Delete ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { fs.deleteFile(u"C:\\FS98\\GAUGES\\Clock.GAU"); }),
              "Cannot delete C:\\FS98\\GAUGES\\Clock.GAU: Permission denied");
    EXPECT_TRUE(tree.exists("prefix/drive_c/FS98/GAUGES/Clock.GAU"));
}

// The stored word of the file, as user.DOSATTRIB holds it ("" when none is stored).
std::string storedWord(const std::string &hostPath)
{
    char word[16] = {};
    // Reads at most 15 bytes into a zeroed buffer. Any failure, including no attribute, gives the
    // empty text.
    const ssize_t length = ::getxattr(hostPath.c_str(), "user.DOSATTRIB", word, sizeof word - 1);
    return length < 0 ? std::string() : std::string(word, std::size_t(length));
}

mode_t permissionsOf(const std::string &hostPath)
{
    struct stat st {};
    // 07777 keeps the permission and special bits. A failed stat gives mode_t(-1), which never
    // equals an expected mode.
    return ::stat(hostPath.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// A read-only file that has a name outside the listed folder as well: lifting read-only for the
// listed name changes neither the file's mode nor its stored word, and that name alone goes.
TEST_F(WinFileSystemTest, ReadOnlyFileWithAnotherNameKeepsItsModeAndWord)
{
    const std::string outside = onC("Outside.GAU", "shared");
    setDosAttrib(outside, "0x20"); // skips where nothing can be stored
    ASSERT_EQ(::chmod(outside.c_str(), 0444), 0);
    onC("G/");
    // link() gives the same inode a second name, so a mode or word change made through Lear.GAU
    // would show on Outside.GAU.
    ASSERT_EQ(::link(outside.c_str(), hostC("G/Lear.GAU").c_str()), 0);
    const WinFileSystem::RunScope run(fs);
    ASSERT_EQ(fs.findFirst(u"C:\\G\\*.GAU", 0), u"Lear.GAU");
    const platform::ListedFile lear = fs.foundFile();
    // 6 is the length of "shared". Reading it inside the run checks the listed file first.
    EXPECT_EQ(fs.fileLength(lear), 6);
    EXPECT_EQ(fs.attributes(lear), Archive | ReadOnly);
    fs.setAttributes(lear, 0);
    EXPECT_EQ(fs.attributes(lear), Archive);
    fs.deleteFile(lear);
    EXPECT_FALSE(tree.exists("prefix/drive_c/G/Lear.GAU"));
    EXPECT_EQ(permissionsOf(outside), 0444u);
    EXPECT_EQ(storedWord(outside), "0x20");
}

// Attributes are changed only on the file that was checked: one put in its place meanwhile keeps
// its mode and stored word.
TEST_F(WinFileSystemTest, SetAttributesLeavesAFileSwappedInAsItIs)
{
    onC("G/Locked.GAU", "listed");
    const WinFileSystem::RunScope run(fs);
    ASSERT_EQ(fs.findFirst(u"C:\\G\\*.GAU", 0), u"Locked.GAU");
    const platform::ListedFile locked = fs.foundFile();
    EXPECT_EQ(fs.fileLength(locked), 6);
    const std::string host = hostC("G/Locked.GAU");
    // Unlinking and recreating the name gives a new inode, so the file now under that name is not
    // the one that was checked.
    ASSERT_EQ(::unlink(host.c_str()), 0);
    onC("G/Locked.GAU", "swapped in");
    setDosAttrib(host, "0x2"); // skips where nothing can be stored
    ASSERT_EQ(::chmod(host.c_str(), 0444), 0);
    // The change is refused, and the swapped-in file keeps mode 0444, word 0x2 and its content.
    EXPECT_EQ(failureOf([&] { fs.setAttributes(locked, 0); }),
              "Cannot set attributes of C:\\G\\Locked.GAU: It changed after it was checked");
    EXPECT_EQ(permissionsOf(host), 0444u);
    EXPECT_EQ(storedWord(host), "0x2");
    EXPECT_EQ(tree.read("prefix/drive_c/G/Locked.GAU"), "swapped in");
}

TEST_F(WinFileSystemTest, SetAttributesZeroMakesAnOrdinaryWritableFile)
{
    const std::string host = onC("G/locked.GAU");
    setDosAttrib(host, "0x6");
    ::chmod(host.c_str(), 0444);
    // 0x6 gives Hidden and System and mode 0444 gives ReadOnly, so all four bits are set.
    ASSERT_EQ(fs.attributes(u"C:\\G\\locked.GAU"), Archive | ReadOnly | Hidden | System);
    fs.setAttributes(u"C:\\G\\locked.GAU", 0);
    EXPECT_EQ(fs.attributes(u"C:\\G\\locked.GAU"), Archive);
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0);
    // Clearing the word and lifting read-only restores the owner write bit and makes the file
    // listable again.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(fs.findFirst(u"C:\\G\\*.GAU", 0), u"locked.GAU");
}

// Word 0 clears the stored bits; a dot name stays hidden, as under Wine. ReadOnly locks the file.
TEST_F(WinFileSystemTest, SetAttributesZeroClearsStoredBitsAndReadOnlyLocks)
{
    setDosAttrib(onC("hs.GAU"), "0x6"); // skips where nothing can be stored
    setDosAttrib(onC(".dot.GAU"), "0x4");
    fs.setAttributes(u"C:\\hs.GAU", 0);
    EXPECT_EQ(fs.attributes(u"C:\\hs.GAU"), Archive);
    fs.setAttributes(u"C:\\.dot.GAU", 0);
    // Clearing the word cannot unhide a dot name. Setting ReadOnly yields Archive | ReadOnly, with
    // no stored bits coming back.
    EXPECT_EQ(fs.attributes(u"C:\\.dot.GAU"), Archive | Hidden);
    fs.setAttributes(u"C:\\hs.GAU", ReadOnly);
    EXPECT_EQ(fs.attributes(u"C:\\hs.GAU"), Archive | ReadOnly);
}

// Every operation asks the fault seam first and fails the way it is told.
TEST_F(WinFileSystemTest, EveryOperationAsksTheFaultSeam)
{
    onC("G/Clock.GAU", "x");
    onC("B/");
    const std::u16string file = u"C:\\G\\Clock.GAU";
    // Every operation fails with EIO, and each message carries its own verb. The file is still
    // there afterwards.
    const ScopedFaultHook hook([](FileOp, std::u16string_view) { return EIO; });
    const std::string reason = ": Input/output error";
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(u"C:\\G\\*.GAU", 0); }), "Cannot list C:\\G\\" + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.attributes(file); }), "Cannot read attributes of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.setAttributes(file, 0); }), "Cannot set attributes of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(file); }), "Cannot get the length of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.openText(file); }), "Cannot open " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.deleteFile(file); }), "Cannot delete " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.copyFile(file, u"C:\\B\\Clock.GAU"); }), "Cannot copy " + text(file) + reason);
    EXPECT_TRUE(tree.exists("prefix/drive_c/G/Clock.GAU"));
}

// --- listed files -----------------------------------------------------------------------------------

// A listed file of another file system, or none, is refused before anything is done.
class ForeignState final : public platform::ListedFile::State
{
public:
    ForeignState() : State(u"C:\\G\\", u"Clock.GAU", {}) {}
};

TEST_F(WinFileSystemTest, AListedFileOfAnotherFileSystemIsRefused)
{
    onC("G/Clock.GAU", "x");
    const platform::ListedFile foreign(std::make_shared<ForeignState>());
    // Each operation refuses a ListedFile from another file system, and the message names its
    // path.
    const std::string reason = ": It was not listed by this file system";
    EXPECT_EQ(failureOf([&] { (void)fs.attributes(foreign); }), "Cannot read attributes of C:\\G\\Clock.GAU" + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(foreign); }), "Cannot get the length of C:\\G\\Clock.GAU" + reason);
    EXPECT_EQ(failureOf([&] { fs.setAttributes(foreign, 0); }), "Cannot set attributes of C:\\G\\Clock.GAU" + reason);
    EXPECT_EQ(failureOf([&] { fs.deleteFile(foreign); }), "Cannot delete C:\\G\\Clock.GAU" + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.openText(foreign); }), "Cannot open C:\\G\\Clock.GAU" + reason);
    EXPECT_EQ(failureOf([&] { fs.copyFile(foreign, u"C:\\G\\Copy.GAU"); }), "Cannot copy C:\\G\\Clock.GAU" + reason);
    // A default ListedFile has no path, so the message has nothing between "Cannot delete" and the
    // reason.
    EXPECT_EQ(failureOf([&] { fs.deleteFile(platform::ListedFile()); }), "Cannot delete " + reason);
    EXPECT_TRUE(tree.exists("prefix/drive_c/G/Clock.GAU"));
    EXPECT_FALSE(tree.exists("prefix/drive_c/G/Copy.GAU"));
}

TEST_F(WinFileSystemTest, FoundFileNamesTheListedEntry)
{
    onC("G/sub/");
    onC("G/Clock.GAU", "x");
    EXPECT_EQ(fs.findFirst(u"c:\\g\\*.*", Directory), u".");
    // The "." and ".." entries give a null ListedFile.
    EXPECT_TRUE(fs.foundFile().isNull());
    EXPECT_EQ(fs.findNext(), u"..");
    EXPECT_EQ(fs.findNext(), u"Clock.GAU");
    const platform::ListedFile clock = fs.foundFile();
    // The path keeps the search's own spelling of the folder, "c:\g\", with the name as stored.
    EXPECT_EQ(clock.windowsPath(), u"c:\\g\\Clock.GAU");
    EXPECT_EQ(clock.name(), u"Clock.GAU");
    EXPECT_EQ(clock.folderIdentity(), fs.folderIdentity(u"C:\\G"));
    EXPECT_FALSE(fs.foundIsFolder());
    EXPECT_EQ(fs.findNext(), u"sub");
    EXPECT_TRUE(fs.foundIsFolder());
    EXPECT_EQ(fs.findNext(), u"");
    // Once the search has ended, foundFile is null, yet the ListedFile captured earlier still
    // gives the file's length.
    EXPECT_TRUE(fs.foundFile().isNull());
    EXPECT_EQ(fs.fileLength(clock), 1);
}

} // namespace
