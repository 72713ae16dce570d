/*
 * Tests that a drive map built from a Wine prefix lists the single-letter entries of dosdevices,
 * turns host paths into Windows paths through the longest covering drive, and follows the
 * process's current folder. The fixture builds a temporary prefix with drive_c, adds D at a cdrom
 * folder, E at a folder never made and Z at the tree root, and adds two more links ("d::" and
 * "com1") that must not count as drives. Tests that move the current folder do it through
 * CurrentFolder, so the earlier folder comes back when the scope ends.
 */
#include "platform/wine/DriveMap.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

using platform::wine::DriveMap;

namespace {

// Resolves links and ".." so expected host roots match the resolved paths the map is expected to
// hold; gives an empty string when realpath fails, as for a missing path.
std::string canonical(const std::string &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Gives an empty string when getcwd fails, for example once the current folder has been deleted.
std::string currentPath()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Throws instead of asserting so that a failure inside the fixture constructor stops the test.
void link(const std::string &target, const std::string &name)
{
    if (::symlink(target.c_str(), name.c_str()) != 0)
        throw std::runtime_error("cannot link " + name);
}

// Runs a test body in another current folder and comes back.
class CurrentFolder
{
public:
    // The previous folder is read before chdir; if chdir throws, nothing has changed and there is
    // nothing to restore.
    explicit CurrentFolder(const std::string &folder) : m_previous(currentPath())
    {
        if (::chdir(folder.c_str()) != 0)
            throw std::runtime_error("cannot enter " + folder);
    }
    // A destructor must not throw, so a failed chdir back is ignored.
    ~CurrentFolder() { (void)::chdir(m_previous.c_str()); }
    // Copying is deleted so only one object restores the folder.
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    std::string m_previous;
};

// Wraps the literal in an optional so EXPECT_EQ can compare it directly with toWindowsPath's
// result.
std::optional<std::u16string> windowsPath(const char16_t *text)
{
    return std::u16string(text);
}

class DriveMapTest : public ::testing::Test
{
protected:
    DriveMapTest()
    {
        prefix = tree.makeWinePrefix();
        tree.makeFolder("prefix/drive_c/FS98/GAUGES");
        tree.makeFolder("cdrom");
        tree.addDrive('d', tree.path("cdrom"));
        // "unplugged" is never created, so E is listed but not ready.
        tree.addDrive('e', tree.path("unplugged"));
        // Z covers the whole tree, so any path in it that lies outside drive_c and cdrom falls to
        // Z.
        tree.addDrive('z', tree.root());
        // These links also point at cdrom, but their names are not a letter and a colon; the
        // listing test expects exactly four drives, so both must be skipped.
        link(tree.path("cdrom"), tree.path("prefix/dosdevices/d::"));
        link(tree.path("cdrom"), tree.path("prefix/dosdevices/com1"));
    }

    // Only drive_c is resolved; `relative` is appended as given, so driveC("/FS98/../FS98/") keeps
    // its ".." for the map to normalise.
    [[nodiscard]] std::string driveC(const std::string &relative = {}) const
    {
        return canonical(tree.path("prefix/drive_c")) + relative;
    }

    TempTree tree;
    std::string prefix;
};

// Lookup by letter is expected to ignore case ('c', 'D'), and an unknown letter gives nullptr.
TEST_F(DriveMapTest, ListsLetterEntriesOnlySortedWithTargetsAndReadiness)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    EXPECT_EQ(map.prefixFolder(), prefix);
    ASSERT_EQ(map.drives().size(), 4u);
    const std::u16string letters{map.drives()[0].letter, map.drives()[1].letter, map.drives()[2].letter,
                                 map.drives()[3].letter};
    EXPECT_EQ(letters, u"CDEZ");
    EXPECT_EQ(map.drive(u'c')->hostRoot, driveC());
    EXPECT_EQ(map.drive(u'D')->hostRoot, canonical(tree.path("cdrom")));
    EXPECT_TRUE(map.drive(u'd')->ready);
    EXPECT_FALSE(map.drive(u'e')->ready);
    EXPECT_EQ(map.drive(u'q'), nullptr);
}

TEST_F(DriveMapTest, WithoutPrefixOrDosdevicesThereIsOnlyCAtTheRoot)
{
    // A lone C at "/" is expected for no prefix at all, for a missing folder, and for a folder
    // that has no dosdevices (cdrom).
    for (const DriveMap &map : {DriveMap::singleRoot(), DriveMap::fromPrefix(tree.path("none")),
                                DriveMap::fromPrefix(tree.path("cdrom"))}) {
        ASSERT_EQ(map.drives().size(), 1u);
        EXPECT_EQ(map.drives()[0].letter, u'C');
        EXPECT_EQ(map.drives()[0].hostRoot, "/");
        EXPECT_TRUE(map.drives()[0].ready);
    }
    EXPECT_TRUE(DriveMap::singleRoot().prefixFolder().empty());
    EXPECT_TRUE(DriveMap::fromPrefix(tree.path("none")).prefixFolder().empty());
}

// Wine links c: to drive_c and z: to "/" again when it finds dosdevices/ gone.
TEST_F(DriveMapTest, PrefixWithoutDosdevicesHasTheDrivesWineWouldLink)
{
    TempTree bare{{{"prefix/drive_c/FS98/GAUGES/", {}}, {"prefix/system.reg", "WINE"}}};
    const std::string bareC = canonical(bare.path("prefix/drive_c"));
    const DriveMap map = DriveMap::fromPrefix(bare.path("prefix"));
    EXPECT_EQ(map.prefixFolder(), bare.path("prefix"));
    ASSERT_EQ(map.drives().size(), 2u);
    EXPECT_EQ(map.drives()[0].letter, u'C');
    EXPECT_EQ(map.drives()[0].hostRoot, bareC);
    EXPECT_TRUE(map.drives()[0].ready);
    EXPECT_EQ(map.drives()[1].letter, u'Z');
    EXPECT_EQ(map.drives()[1].hostRoot, "/");
    EXPECT_EQ(map.toWindowsPath(bareC + "/FS98"), windowsPath(u"C:\\FS98"));
    EXPECT_EQ(map.toWindowsPath("/usr/share"), windowsPath(u"Z:\\usr\\share"));
}

// With the current folder deleted, a relative path has no meaning; "/" must not stand in for it.
TEST_F(DriveMapTest, RelativePathWithoutCurrentFolderHasNoWindowsPath)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    const std::string gone = tree.makeFolder("gone");
    const CurrentFolder inside(gone);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    // Dropping the leading '/' makes the path relative; resolved against "/" it would wrongly name
    // C:\FS98.
    const std::string relative = driveC("/FS98").substr(1); // names C:\FS98 if taken from "/"
    EXPECT_EQ(map.toWindowsPath(relative), std::nullopt);
    EXPECT_EQ(map.toWindowsPath(driveC("/FS98")), windowsPath(u"C:\\FS98"));
    EXPECT_EQ(map.currentFolder(u'Z'), u"Z:\\");
    EXPECT_EQ(map.currentDrive(), u'C');
}

TEST_F(DriveMapTest, FromEnvironmentReadsWinePrefix)
{
    // The value is copied before setenv, which may overwrite the storage getenv returned.
    const char *previous = std::getenv("WINEPREFIX");
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("WINEPREFIX", prefix.c_str(), 1);
    const DriveMap map = DriveMap::fromEnvironment();
    // The variable is restored before any expectation, so a failed check cannot leak it into later
    // tests.
    if (kept)
        ::setenv("WINEPREFIX", kept->c_str(), 1);
    else
        ::unsetenv("WINEPREFIX");
    EXPECT_EQ(map.prefixFolder(), prefix);
    EXPECT_EQ(map.drives().size(), 4u);
}

TEST_F(DriveMapTest, ToWindowsPathUsesTheLongestCoveringDrive)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    EXPECT_EQ(map.toWindowsPath(driveC("/FS98/GAUGES")), windowsPath(u"C:\\FS98\\GAUGES"));
    EXPECT_EQ(map.toWindowsPath(driveC()), windowsPath(u"C:\\"));
    EXPECT_EQ(map.toWindowsPath(driveC("/FS98/../FS98/")), windowsPath(u"C:\\FS98"));
    // The path lies under both Z (the root) and D (cdrom); D covers more of it, so D wins.
    EXPECT_EQ(map.toWindowsPath(canonical(tree.root()) + "/cdrom"), windowsPath(u"D:\\"));
    EXPECT_EQ(map.toWindowsPath(canonical(tree.root()) + "/other/x"), windowsPath(u"Z:\\other\\x"));
    // A host name that no Windows path could name has no Windows path.
    EXPECT_EQ(map.toWindowsPath(driveC("/a\\b")), std::nullopt);
    // Through a link that no drive covers, the link's target decides.
    ASSERT_EQ(::unlink(tree.path("prefix/dosdevices/z:").c_str()), 0);
    // With z: gone, viaLink lies under no drive, so only resolving the link to drive_c/FS98 gives
    // a Windows path.
    link(driveC("/FS98"), tree.path("viaLink"));
    EXPECT_EQ(DriveMap::fromPrefix(prefix).toWindowsPath(tree.path("viaLink/GAUGES")), windowsPath(u"C:\\FS98\\GAUGES"));
    const DriveMap onlyC = DriveMap::fromPrefix(tree.path("none"));
    EXPECT_EQ(onlyC.toWindowsPath("/usr/share"), windowsPath(u"C:\\usr\\share"));
}

TEST_F(DriveMapTest, CurrentFolderAndDriveFollowTheProcess)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    const CurrentFolder inside(driveC("/FS98"));
    EXPECT_EQ(map.currentFolder(u'c'), u"C:\\FS98");
    EXPECT_EQ(map.currentFolder(u'D'), u"D:\\");
    EXPECT_EQ(map.currentFolder(u'E'), u"E:\\");
    EXPECT_EQ(map.currentDrive(), u'C');
    {
        // This nested guard returns the process to FS98 at the end of the block.
        const CurrentFolder cdrom(tree.path("cdrom"));
        EXPECT_EQ(map.currentDrive(), u'D');
        EXPECT_EQ(map.currentFolder(u'C'), u"C:\\");
    }
    const DriveMap noZ = [&] {
        (void)::unlink(tree.path("prefix/dosdevices/z:").c_str());
        return DriveMap::fromPrefix(prefix);
    }();
    // Destroyed before `inside`, so the folders unwind in reverse order.
    const CurrentFolder outside("/");
    EXPECT_EQ(noZ.currentDrive(), u'C');
}

// A host name that is not UTF-8 is shown as Wine lists it, each stray byte as U+FFFD.
TEST_F(DriveMapTest, HostNamesAreShownAsWineListsThem)
{
    // The map is built before the folder exists, and the name's byte 0xFC starts no valid UTF-8
    // sequence.
    const DriveMap map = DriveMap::fromPrefix(prefix);
    tree.makeFolder("prefix/drive_c/D\xFCsseldorf");
    EXPECT_EQ(map.toWindowsPath(driveC("/D\xFCsseldorf")), windowsPath(u"C:\\D\uFFFDsseldorf"));
}

} // namespace
