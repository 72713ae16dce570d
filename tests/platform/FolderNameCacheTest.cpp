/*
 * Checks how Windows paths are resolved case-insensitively inside a Wine prefix's drive_c when a
 * FolderNameCache keeps what was read of each folder. For an upper-cased name, the cache answers
 * Found (with the stored spelling), Missing, Ambiguous or Unknown. Each test writes files through
 * TempTree, resolves paths through PathResolver or WinFileSystem, and queries the cache directly.
 * The tests cover four situations: names kept after one reading, a folder whose times change, a
 * folder replaced by rename, and a folder too fresh to keep. A final test shows a WinFileSystem
 * seeing a name added after its first resolution.
 */
#include "platform/FolderNameCache.h"
#include "platform/PathResolver.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

using platform::DriveMap;
using platform::FolderNameCache;
using platform::PathResolver;
using platform::PlatformError;

namespace {

using Answer = FolderNameCache::Answer;

// Any folder counts as settled: tests cannot wait for one to age.
constexpr qint64 kAlwaysSettled = -3600;

class FolderNameCacheTest : public ::testing::Test
{
protected:
    // The initializer reads tree, which works only because tree is declared before drives;
    // swapping the two members would build the DriveMap from an unconstructed tree.
    FolderNameCacheTest() : drives(DriveMap::fromPrefix(tree.makeWinePrefix())) {}

    QString onC(const QString &relative)
    {
        // Every file written this way holds the five bytes of "gauge", the length
        // FileSystemSeesNamesAddedAtOnce expects.
        return tree.writeFile(QStringLiteral("prefix/drive_c/") + relative, "gauge");
    }

    [[nodiscard]] QByteArray hostGauges() const
    {
        // The GAUGES folder's host path in the file system's encoding, the form lookup takes as
        // the folder key.
        return QFile::encodeName(tree.path(QStringLiteral("prefix/drive_c/FS98/GAUGES")));
    }

    // The stored name a path resolves to, "missing", or the failure's reason.
    std::string resolve(FolderNameCache *cache, const QString &windowsPath)
    {
        // A new resolver each call, all sharing the one cache, so what one resolution read can
        // answer the next.
        const PathResolver resolver(drives, cache);
        try {
            // The operation word "open" and the original path are passed so a failure carries
            // them; an absent result means no name matched.
            const auto found = resolver.find(resolver.parse(windowsPath, QStringLiteral("open")), QStringLiteral("open"),
                                             windowsPath);
            return found ? found->lastName().toStdString() : "missing";
        } catch (const PlatformError &error) {
            return error.reason().toStdString();
        }
    }

    // Moves the folder's times away from where they were, as any later change of it does.
    void markChanged(const QByteArray &hostFolder)
    {
        // Sets both access and modification times to one fixed moment long past, so they surely
        // differ from those seen at the last reading, even if the writes fell in the same clock
        // tick.
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, hostFolder.constData(), times, 0), 0);
    }

    [[nodiscard]] static Answer lookup(FolderNameCache &cache, const QByteArray &folder, const QString &upper,
                                       QString *stored = nullptr)
    {
        QString found;
        // The cache reports the stored spelling through an out-parameter; this wrapper lets tests
        // ignore it.
        const Answer answer = cache.lookup(folder, upper, found);
        if (stored)
            *stored = found;
        return answer;
    }

    TempTree tree;
    DriveMap drives;
};

TEST_F(FolderNameCacheTest, KeptReadingAnswersEveryNameOfTheFolder)
{
    // Dup.gau and DUP.Gau both upper-case to DUP.GAU, which makes that name ambiguous.
    onC(QStringLiteral("FS98/GAUGES/Clock.gau"));
    onC(QStringLiteral("FS98/GAUGES/Radio.GAU"));
    onC(QStringLiteral("FS98/GAUGES/Dup.gau"));
    onC(QStringLiteral("FS98/GAUGES/DUP.Gau"));
    FolderNameCache cache(kAlwaysSettled);

    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\CLOCK.GAU")), "Clock.gau");

    QString stored;
    // Only CLOCK.GAU was resolved, yet RADIO.GAU is answered from the cache, so the first reading
    // kept every name in the folder.
    EXPECT_EQ(lookup(cache, hostGauges(), QStringLiteral("RADIO.GAU"), &stored), Answer::Found);
    EXPECT_EQ(stored, QStringLiteral("Radio.GAU"));
    // Missing is a kept answer, not Unknown: a settled folder's reading is trusted for absent
    // names too.
    EXPECT_EQ(lookup(cache, hostGauges(), QStringLiteral("NOPE.GAU")), Answer::Missing);
    EXPECT_EQ(lookup(cache, hostGauges(), QStringLiteral("DUP.GAU")), Answer::Ambiguous);
    // The answers through the resolver are those a reading of the folder gives.
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\dup.GAU")), "Ambiguous name");
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\radio.gau")), "Radio.GAU");
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\nope.gau")), "missing");
}

TEST_F(FolderNameCacheTest, ChangedFolderIsReadAgain)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.gau"));
    FolderNameCache cache(kAlwaysSettled);
    // This first reading has only Clock.gau, so radio.GAU is missing.
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\clock.GAU")), "Clock.gau");
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\radio.GAU")), "missing");

    onC(QStringLiteral("FS98/GAUGES/CLOCK.gau"));
    onC(QStringLiteral("FS98/GAUGES/Radio.gau"));
    // Without this, the cache might see the same times as before and keep answering from the old
    // reading.
    markChanged(hostGauges());

    // After the new reading, clock.GAU matches both Clock.gau and CLOCK.gau.
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\clock.GAU")), "Ambiguous name");
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\radio.GAU")), "Radio.gau");
}

TEST_F(FolderNameCacheTest, FolderPutInThePlaceOfAnotherIsReadAgain)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.gau"));
    onC(QStringLiteral("FS98/OTHER/CLOCK.GAu"));
    FolderNameCache cache(kAlwaysSettled);
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\CLOCK.GAU")), "Clock.gau");

    const QByteArray gauges = hostGauges();
    // GAUGES is moved aside, then OTHER takes its path; the kept reading of the old folder must
    // not answer for the new one.
    ASSERT_EQ(::rename(gauges.constData(), (gauges + ".old").constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(tree.path(QStringLiteral("prefix/drive_c/FS98/OTHER"))).constData(),
                       gauges.constData()),
              0);

    // CLOCK.GAu is the spelling in the former OTHER folder, so the folder now at the path was
    // read.
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\CLOCK.GAU")), "CLOCK.GAu");
}

// A folder that changed a moment ago may change again within the same tick of the file system's
// clock, leaving its times as they are: such a folder is read every time.
TEST_F(FolderNameCacheTest, FreshFolderIsNotKept)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.gau"));
    // The default settle interval, unlike kAlwaysSettled, treats a folder just written as too
    // fresh to keep.
    FolderNameCache cache;
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\CLOCK.GAU")), "Clock.gau");
    // Unknown: resolving read the folder but kept nothing, so the next query reads it again.
    EXPECT_EQ(lookup(cache, hostGauges(), QStringLiteral("CLOCK.GAU")), Answer::Unknown);

    onC(QStringLiteral("FS98/GAUGES/clock.GAU"));
    // The second spelling is seen at once, with no markChanged, because nothing of the fresh
    // folder was kept.
    EXPECT_EQ(resolve(&cache, QStringLiteral("C:\\FS98\\GAUGES\\CLOCK.GAU")), "Ambiguous name");
}

TEST_F(FolderNameCacheTest, FileSystemSeesNamesAddedAtOnce)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.gau"));
    platform::WinFileSystem fs(drives);
    const QString path = QStringLiteral("C:\\FS98\\GAUGES\\CLOCK.GAU");
    EXPECT_EQ(fs.fileLength(path), 5);

    // The new file's longer content means a resolution to it would report a different length than
    // the 5 above.
    tree.writeFile(QStringLiteral("prefix/drive_c/FS98/GAUGES/clock.GAU"), "longer gauge");
    try {
        (void)fs.fileLength(path);
        ADD_FAILURE() << "a name that became ambiguous still resolved";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.reason(), QStringLiteral("Ambiguous name"));
    }
}

} // namespace
