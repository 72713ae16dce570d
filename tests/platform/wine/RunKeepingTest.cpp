// What a run keeps of the folders it found: read once, trusted for names it holds, read again when a
// name is missing and the folder changed, and never swapped for another folder put in its place.
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/WinNames.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"

#include "Fixtures.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

using platform::PlatformError;
using platform::WinFileSystem;
using platform::wine::DriveMap;
using platform::wine::PrefixFileSystem;

namespace {

class RunKeepingTest : public ::testing::Test
{
protected:
    RunKeepingTest() : fs(DriveMap::fromPrefix(tree.makeWinePrefix())) {}

    std::string onC(const std::string &relative, std::string_view content = "gauge")
    {
        return tree.writeFile("prefix/drive_c/" + relative, content);
    }
    [[nodiscard]] std::string hostC(const std::string &relative) const
    {
        return tree.path("prefix/drive_c/" + relative);
    }

    // The failure's reason, or "no failure".
    template <typename Action>
    static std::string reasonOf(Action action)
    {
        try {
            action();
        } catch (const PlatformError &error) {
            return platform::toUtf8(error.reason());
        }
        return "no failure";
    }

    TempTree tree;
    PrefixFileSystem fs;
};

TEST_F(RunKeepingTest, MissingNameIsLookedForAgainOnceTheFolderChanged)
{
    onC("FS98/GAUGES/Clock.gau");
    const WinFileSystem::RunScope run(fs);
    EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\CLOCK.GAU"), 5);
    EXPECT_FALSE(fs.exists(u"C:\\FS98\\GAUGES\\RADIO.GAU"));
    onC("FS98/GAUGES/Radio.gau", "radio gauge");
    EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\RADIO.GAU"), 11);
}

TEST_F(RunKeepingTest, FolderPutInThePlaceOfAnotherDuringARunIsNotSwappedIn)
{
    onC("FS98/GAUGES/Clock.gau", "clock");
    onC("FS98/OTHER/CLOCK.GAu", "another clock");
    {
        const WinFileSystem::RunScope run(fs);
        EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\CLOCK.GAU"), 5);
        ASSERT_EQ(std::rename(hostC("FS98/GAUGES").c_str(), hostC("FS98/GAUGES.old").c_str()), 0);
        ASSERT_EQ(std::rename(hostC("FS98/OTHER").c_str(), hostC("FS98/GAUGES").c_str()), 0);
        EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\CLOCK.GAU"), 5);
    }
    // A new run finds the folder that is there now.
    EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\CLOCK.GAU"), 13);
}

TEST_F(RunKeepingTest, OutsideARunNamesAddedAreSeenAtOnce)
{
    onC("FS98/GAUGES/Clock.gau");
    const std::u16string path = u"C:\\FS98\\GAUGES\\CLOCK.GAU";
    EXPECT_EQ(fs.fileLength(path), 5);
    onC("FS98/GAUGES/clock.GAU", "longer gauge");
    EXPECT_EQ(reasonOf([&] { (void)fs.fileLength(path); }), "Ambiguous name");
}

// The run's own copies are in what it keeps, so a second name of the same letters is refused.
TEST_F(RunKeepingTest, OwnCopiesStayInTheKeptReading)
{
    onC("FS98/GAUGES/Clock.gau");
    onC("FS98/GAUGES/CLOCK.GAU");
    tree.makeFolder("prefix/drive_c/Backup");
    const WinFileSystem::RunScope run(fs);
    EXPECT_FALSE(fs.exists(u"C:\\Backup\\Clock.GAU"));
    fs.copyFile(u"C:\\FS98\\GAUGES\\Clock.gau", u"C:\\Backup\\Clock.GAU");
    EXPECT_TRUE(fs.exists(u"C:\\Backup\\clock.gau"));
    EXPECT_EQ(reasonOf([&] { fs.copyFile(u"C:\\FS98\\GAUGES\\CLOCK.GAU", u"C:\\Backup\\CLOCK.gau"); }),
              "File exists");
    fs.deleteFile(u"C:\\Backup\\Clock.GAU");
    EXPECT_FALSE(fs.exists(u"C:\\Backup\\CLOCK.GAU"));
}

// A run that adds many names to a folder it listed keeps every name it read before, and the new
// ones, in listing order, whatever storage the names were given.
TEST_F(RunKeepingTest, NamesAddedDuringARunKeepTheReadingWhole)
{
    onC("FS98/GAUGES/Clock.gau");
    tree.makeFolder("prefix/drive_c/Backup");
    for (int i = 0; i < 100; i += 2)
        onC("Backup/Old" + std::to_string(1000 + i) + ".GAU");
    const WinFileSystem::RunScope run(fs);
    EXPECT_EQ(fs.findFirst(u"C:\\Backup\\*.GAU", 0), u"Old1000.GAU");
    for (int i = 1; i < 100; i += 2)
        fs.copyFile(u"C:\\FS98\\GAUGES\\Clock.gau", u"C:\\Backup\\New" + platform::decimal(1000 + i) + u".GAU");
    std::vector<std::u16string> names;
    for (std::u16string name = fs.findFirst(u"C:\\Backup\\*.GAU", 0); !name.empty(); name = fs.findNext())
        names.push_back(name);
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names.front(), u"New1001.GAU");
    EXPECT_EQ(names[49], u"New1099.GAU");
    EXPECT_EQ(names[50], u"Old1000.GAU");
    EXPECT_EQ(names.back(), u"Old1098.GAU");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::u16string &name : names)
        EXPECT_EQ(fs.fileLength(u"c:\\backup\\" + platform::upperName(name)), 5);
}

// A run over more folders than it keeps open at once closes the ones it let go of as it goes, and
// when it ends also those that its listed files still hold.
TEST_F(RunKeepingTest, FoldersLetGoOfDuringARunAreClosedWhenItEnds)
{
    constexpr int folders = 700;
    for (int i = 0; i < folders; ++i)
        onC("FS98/AIRCRAFT/A" + std::to_string(i) + "/Panel.GAU");
    platform::ListedFile first;
    {
        const WinFileSystem::RunScope run(fs);
        for (int i = 0; i < folders; ++i) {
            ASSERT_EQ(fs.findFirst(u"C:\\FS98\\AIRCRAFT\\A" + platform::decimal(i) + u"\\*.GAU", 0), u"Panel.GAU");
            if (i == 0)
                first = fs.foundFile();
        }
        EXPECT_EQ(fs.fileLength(first), 5);
        EXPECT_LT(fixtures::openBelow(hostC("FS98")).size(), std::size_t(folders));
    }
    EXPECT_EQ(fixtures::openBelow(hostC("FS98")), std::vector<std::string>());
    EXPECT_EQ(reasonOf([&] { (void)fs.fileLength(first); }), "The run that listed it has ended");
}

} // namespace
