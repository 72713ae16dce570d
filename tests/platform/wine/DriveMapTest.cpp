#include "platform/DriveMap.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

using platform::DriveMap;

namespace {

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Runs a test body in another current folder and comes back.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString &folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    QString m_previous;
};

class DriveMapTest : public ::testing::Test
{
protected:
    DriveMapTest()
    {
        prefix = tree.makeWinePrefix();
        tree.makeFolder(u"prefix/drive_c/FS98/GAUGES"_s);
        tree.makeFolder(u"cdrom"_s);
        tree.addDrive(u'd', tree.path(u"cdrom"_s));
        tree.addDrive(u'e', tree.path(u"unplugged"_s));
        tree.addDrive(u'z', tree.root());
        QFile::link(tree.path(u"cdrom"_s), tree.path(u"prefix/dosdevices/d::"_s));
        QFile::link(tree.path(u"cdrom"_s), tree.path(u"prefix/dosdevices/com1"_s));
    }

    [[nodiscard]] QString driveC(const QString &relative = {}) const
    {
        return canonical(tree.path(u"prefix/drive_c"_s)) + relative;
    }

    TempTree tree;
    QString prefix;
};

TEST_F(DriveMapTest, ListsLetterEntriesOnlySortedWithTargetsAndReadiness)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    EXPECT_EQ(map.prefixFolder(), prefix);
    ASSERT_EQ(map.drives().size(), 4u);
    const QString letters = QString(map.drives()[0].letter) + map.drives()[1].letter + map.drives()[2].letter
        + map.drives()[3].letter;
    EXPECT_EQ(letters, u"CDEZ"_s);
    EXPECT_EQ(map.drive(u'c')->hostRoot, driveC());
    EXPECT_EQ(map.drive(u'D')->hostRoot, canonical(tree.path(u"cdrom"_s)));
    EXPECT_TRUE(map.drive(u'd')->ready);
    EXPECT_FALSE(map.drive(u'e')->ready);
    EXPECT_EQ(map.drive(u'q'), nullptr);
}

TEST_F(DriveMapTest, WithoutPrefixOrDosdevicesThereIsOnlyCAtTheRoot)
{
    for (const DriveMap &map : {DriveMap::singleRoot(), DriveMap::fromPrefix(tree.path(u"none"_s)),
                                DriveMap::fromPrefix(tree.path(u"cdrom"_s))}) {
        ASSERT_EQ(map.drives().size(), 1u);
        EXPECT_EQ(map.drives()[0].letter, u'C');
        EXPECT_EQ(map.drives()[0].hostRoot, u"/"_s);
        EXPECT_TRUE(map.drives()[0].ready);
    }
    EXPECT_TRUE(DriveMap::singleRoot().prefixFolder().isEmpty());
    EXPECT_TRUE(DriveMap::fromPrefix(tree.path(u"none"_s)).prefixFolder().isEmpty());
}

// Wine links c: to drive_c and z: to "/" again when it finds dosdevices/ gone.
TEST_F(DriveMapTest, PrefixWithoutDosdevicesHasTheDrivesWineWouldLink)
{
    TempTree bare{{{u"prefix/drive_c/FS98/GAUGES/"_s, {}}, {u"prefix/system.reg"_s, "WINE"}}};
    const QString bareC = canonical(bare.path(u"prefix/drive_c"_s));
    const DriveMap map = DriveMap::fromPrefix(bare.path(u"prefix"_s));
    EXPECT_EQ(map.prefixFolder(), bare.path(u"prefix"_s));
    ASSERT_EQ(map.drives().size(), 2u);
    EXPECT_EQ(map.drives()[0].letter, u'C');
    EXPECT_EQ(map.drives()[0].hostRoot, bareC);
    EXPECT_TRUE(map.drives()[0].ready);
    EXPECT_EQ(map.drives()[1].letter, u'Z');
    EXPECT_EQ(map.drives()[1].hostRoot, u"/"_s);
    EXPECT_EQ(map.toWindowsPath(bareC + u"/FS98"_s), u"C:\\FS98"_s);
    EXPECT_EQ(map.toWindowsPath(u"/usr/share"_s), u"Z:\\usr\\share"_s);
}

// With the current folder deleted, a relative path has no meaning; "/" must not stand in for it.
TEST_F(DriveMapTest, RelativePathWithoutCurrentFolderHasNoWindowsPath)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    const QString gone = tree.makeFolder(u"gone"_s);
    const CurrentFolder inside(gone);
    ASSERT_TRUE(QDir().rmdir(gone));
    const QString relative = driveC(u"/FS98"_s).mid(1); // names C:\FS98 if taken from "/"
    EXPECT_EQ(map.toWindowsPath(relative), std::nullopt);
    EXPECT_EQ(map.toWindowsPath(driveC(u"/FS98"_s)), u"C:\\FS98"_s);
    EXPECT_EQ(map.currentFolder(u'Z'), u"Z:\\"_s);
    EXPECT_EQ(map.currentDrive(), u'C');
}

TEST_F(DriveMapTest, FromEnvironmentReadsWinePrefix)
{
    const QByteArray previous = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    const DriveMap map = DriveMap::fromEnvironment();
    if (previous.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", previous);
    EXPECT_EQ(map.prefixFolder(), prefix);
    EXPECT_EQ(map.drives().size(), 4u);
}

TEST_F(DriveMapTest, ToWindowsPathUsesTheLongestCoveringDrive)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    EXPECT_EQ(map.toWindowsPath(driveC(u"/FS98/GAUGES"_s)), u"C:\\FS98\\GAUGES"_s);
    EXPECT_EQ(map.toWindowsPath(driveC()), u"C:\\"_s);
    EXPECT_EQ(map.toWindowsPath(driveC(u"/FS98/../FS98/"_s)), u"C:\\FS98"_s);
    EXPECT_EQ(map.toWindowsPath(canonical(tree.root()) + u"/cdrom"_s), u"D:\\"_s);
    EXPECT_EQ(map.toWindowsPath(canonical(tree.root()) + u"/other/x"_s),
              u"Z:\\other\\x"_s);
    // A host name that no Windows path could name has no Windows path.
    EXPECT_EQ(map.toWindowsPath(driveC(u"/a\\b"_s)), std::nullopt);
    // Through a link that no drive covers, the link's target decides.
    QFile::remove(tree.path(u"prefix/dosdevices/z:"_s));
    QFile::link(driveC(u"/FS98"_s), tree.path(u"viaLink"_s));
    EXPECT_EQ(DriveMap::fromPrefix(prefix).toWindowsPath(tree.path(u"viaLink/GAUGES"_s)),
              u"C:\\FS98\\GAUGES"_s);
    const DriveMap onlyC = DriveMap::fromPrefix(tree.path(u"none"_s));
    EXPECT_EQ(onlyC.toWindowsPath(u"/usr/share"_s), u"C:\\usr\\share"_s);
}

TEST_F(DriveMapTest, CurrentFolderAndDriveFollowTheProcess)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    const CurrentFolder inside(driveC(u"/FS98"_s));
    EXPECT_EQ(map.currentFolder(u'c'), u"C:\\FS98"_s);
    EXPECT_EQ(map.currentFolder(u'D'), u"D:\\"_s);
    EXPECT_EQ(map.currentFolder(u'E'), u"E:\\"_s);
    EXPECT_EQ(map.currentDrive(), u'C');
    {
        const CurrentFolder cdrom(tree.path(u"cdrom"_s));
        EXPECT_EQ(map.currentDrive(), u'D');
        EXPECT_EQ(map.currentFolder(u'C'), u"C:\\"_s);
    }
    const DriveMap noZ = [&] {
        QFile::remove(tree.path(u"prefix/dosdevices/z:"_s));
        return DriveMap::fromPrefix(prefix);
    }();
    const CurrentFolder outside(QDir::rootPath());
    EXPECT_EQ(noZ.currentDrive(), u'C');
}

} // namespace
