// What a run keeps of the folders it found: read once, trusted for names it holds, read again when a
// name is missing and the folder changed, and never swapped for another folder put in its place.
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include "Fixtures.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;
using platform::DriveMap;
using platform::PlatformError;
using platform::WinFileSystem;

namespace {

class RunKeepingTest : public ::testing::Test
{
protected:
    RunKeepingTest() : fs(DriveMap::fromPrefix(tree.makeWinePrefix())) {}

    QString onC(const QString &relative, const QByteArray &content = "gauge")
    {
        return tree.writeFile(u"prefix/drive_c/"_s + relative, content);
    }
    [[nodiscard]] QByteArray hostC(const QString &relative) const
    {
        return QFile::encodeName(tree.path(u"prefix/drive_c/"_s + relative));
    }

    // The failure's reason, or "no failure".
    template<typename Action>
    static std::string reasonOf(Action action)
    {
        try {
            action();
        } catch (const PlatformError &error) {
            return error.reason().toStdString();
        }
        return "no failure";
    }

    TempTree tree;
    WinFileSystem fs;
};

TEST_F(RunKeepingTest, MissingNameIsLookedForAgainOnceTheFolderChanged)
{
    onC(u"FS98/GAUGES/Clock.gau"_s);
    const WinFileSystem::RunScope run(fs);
    EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\CLOCK.GAU"_s), 5);
    EXPECT_FALSE(fs.exists(u"C:\\FS98\\GAUGES\\RADIO.GAU"_s));
    onC(u"FS98/GAUGES/Radio.gau"_s, "radio gauge");
    EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\RADIO.GAU"_s), 11);
}

TEST_F(RunKeepingTest, FolderPutInThePlaceOfAnotherDuringARunIsNotSwappedIn)
{
    onC(u"FS98/GAUGES/Clock.gau"_s, "clock");
    onC(u"FS98/OTHER/CLOCK.GAu"_s, "another clock");
    {
        const WinFileSystem::RunScope run(fs);
        EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\CLOCK.GAU"_s), 5);
        ASSERT_EQ(std::rename(hostC(u"FS98/GAUGES"_s).constData(), hostC(u"FS98/GAUGES.old"_s).constData()), 0);
        ASSERT_EQ(std::rename(hostC(u"FS98/OTHER"_s).constData(), hostC(u"FS98/GAUGES"_s).constData()), 0);
        EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\CLOCK.GAU"_s), 5);
    }
    // A new run finds the folder that is there now.
    EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\CLOCK.GAU"_s), 13);
}

TEST_F(RunKeepingTest, OutsideARunNamesAddedAreSeenAtOnce)
{
    onC(u"FS98/GAUGES/Clock.gau"_s);
    const QString path = u"C:\\FS98\\GAUGES\\CLOCK.GAU"_s;
    EXPECT_EQ(fs.fileLength(path), 5);
    onC(u"FS98/GAUGES/clock.GAU"_s, "longer gauge");
    EXPECT_EQ(reasonOf([&] { (void)fs.fileLength(path); }), "Ambiguous name");
}

// The run's own copies are in what it keeps, so a second name of the same letters is refused.
TEST_F(RunKeepingTest, OwnCopiesStayInTheKeptReading)
{
    onC(u"FS98/GAUGES/Clock.gau"_s);
    onC(u"FS98/GAUGES/CLOCK.GAU"_s);
    tree.makeFolder(u"prefix/drive_c/Backup"_s);
    const WinFileSystem::RunScope run(fs);
    EXPECT_FALSE(fs.exists(u"C:\\Backup\\Clock.GAU"_s));
    fs.copyFile(u"C:\\FS98\\GAUGES\\Clock.gau"_s, u"C:\\Backup\\Clock.GAU"_s);
    EXPECT_TRUE(fs.exists(u"C:\\Backup\\clock.gau"_s));
    EXPECT_EQ(reasonOf([&] { fs.copyFile(u"C:\\FS98\\GAUGES\\CLOCK.GAU"_s, u"C:\\Backup\\CLOCK.gau"_s); }),
              "File exists");
    fs.deleteFile(u"C:\\Backup\\Clock.GAU"_s);
    EXPECT_FALSE(fs.exists(u"C:\\Backup\\CLOCK.GAU"_s));
}

// When the outermost run ends every descriptor it opened is closed, also those of the files it
// listed and of the search it left open: a disk can be unmounted. Its files are no longer acted on.
TEST_F(RunKeepingTest, NothingStaysOpenOnceTheRunEnds)
{
    onC(u"FS98/GAUGES/Clock.gau"_s);
    onC(u"FS98/GAUGES/Radio.gau"_s);
    platform::ListedFile clock;
    {
        const WinFileSystem::RunScope run(fs);
        {
            const WinFileSystem::RunScope inner(fs);
            ASSERT_EQ(fs.findFirst(u"C:\\FS98\\GAUGES\\*.GAU"_s, 0), u"Clock.gau"_s);
            clock = fs.foundFile();
        }
        EXPECT_FALSE(fixtures::openBelow(tree.path(u"prefix"_s)).isEmpty()); // an inner run keeps them
        EXPECT_EQ(fs.fileLength(clock), 5);
    }
    EXPECT_EQ(fixtures::openBelow(tree.path(u"prefix"_s)).join(u' ').toStdString(), "");
    EXPECT_EQ(fs.findNext(), QString());
    EXPECT_EQ(reasonOf([&] { fs.deleteFile(clock); }), "The run that listed it has ended");
    EXPECT_EQ(clock.name(), u"Clock.gau"_s);
    EXPECT_TRUE(QFile::exists(tree.path(u"prefix/drive_c/FS98/GAUGES/Clock.gau"_s)));
}

} // namespace
