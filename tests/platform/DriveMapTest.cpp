#include "platform/DriveMap.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        tree.makeFolder(QStringLiteral("prefix/drive_c/FS98/GAUGES"));
        tree.makeFolder(QStringLiteral("cdrom"));
        tree.addDrive(QLatin1Char('d'), tree.path(QStringLiteral("cdrom")));
        tree.addDrive(QLatin1Char('e'), tree.path(QStringLiteral("unplugged")));
        tree.addDrive(QLatin1Char('z'), tree.root());
        QFile::link(tree.path(QStringLiteral("cdrom")), tree.path(QStringLiteral("prefix/dosdevices/d::")));
        QFile::link(tree.path(QStringLiteral("cdrom")), tree.path(QStringLiteral("prefix/dosdevices/com1")));
    }

    [[nodiscard]] QString driveC(const QString &relative = {}) const
    {
        return canonical(tree.path(QStringLiteral("prefix/drive_c"))) + relative;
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
    EXPECT_EQ(letters, QStringLiteral("CDEZ"));
    EXPECT_EQ(map.drive(QLatin1Char('c'))->hostRoot, driveC());
    EXPECT_EQ(map.drive(QLatin1Char('D'))->hostRoot, canonical(tree.path(QStringLiteral("cdrom"))));
    EXPECT_TRUE(map.drive(QLatin1Char('d'))->ready);
    EXPECT_FALSE(map.drive(QLatin1Char('e'))->ready);
    EXPECT_EQ(map.drive(QLatin1Char('q')), nullptr);
}

TEST_F(DriveMapTest, WithoutPrefixOrDosdevicesThereIsOnlyCAtTheRoot)
{
    for (const DriveMap &map : {DriveMap::singleRoot(), DriveMap::fromPrefix(tree.path(QStringLiteral("none"))),
                                DriveMap::fromPrefix(tree.path(QStringLiteral("cdrom")))}) {
        ASSERT_EQ(map.drives().size(), 1u);
        EXPECT_EQ(map.drives()[0].letter, QLatin1Char('C'));
        EXPECT_EQ(map.drives()[0].hostRoot, QStringLiteral("/"));
        EXPECT_TRUE(map.drives()[0].ready);
    }
    EXPECT_TRUE(DriveMap::singleRoot().prefixFolder().isEmpty());
    EXPECT_TRUE(DriveMap::fromPrefix(tree.path(QStringLiteral("none"))).prefixFolder().isEmpty());
}

// Wine links c: to drive_c and z: to "/" again when it finds dosdevices/ gone.
TEST_F(DriveMapTest, PrefixWithoutDosdevicesHasTheDrivesWineWouldLink)
{
    TempTree bare{{{QStringLiteral("prefix/drive_c/FS98/GAUGES/"), {}}, {QStringLiteral("prefix/system.reg"), "WINE"}}};
    const QString bareC = canonical(bare.path(QStringLiteral("prefix/drive_c")));
    const DriveMap map = DriveMap::fromPrefix(bare.path(QStringLiteral("prefix")));
    EXPECT_EQ(map.prefixFolder(), bare.path(QStringLiteral("prefix")));
    ASSERT_EQ(map.drives().size(), 2u);
    EXPECT_EQ(map.drives()[0].letter, QLatin1Char('C'));
    EXPECT_EQ(map.drives()[0].hostRoot, bareC);
    EXPECT_TRUE(map.drives()[0].ready);
    EXPECT_EQ(map.drives()[1].letter, QLatin1Char('Z'));
    EXPECT_EQ(map.drives()[1].hostRoot, QStringLiteral("/"));
    EXPECT_EQ(map.toWindowsPath(bareC + QStringLiteral("/FS98")), QStringLiteral("C:\\FS98"));
    EXPECT_EQ(map.toWindowsPath(QStringLiteral("/usr/share")), QStringLiteral("Z:\\usr\\share"));
}

// With the current folder deleted, a relative path has no meaning; "/" must not stand in for it.
TEST_F(DriveMapTest, RelativePathWithoutCurrentFolderHasNoWindowsPath)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    const QString gone = tree.makeFolder(QStringLiteral("gone"));
    const CurrentFolder inside(gone);
    ASSERT_TRUE(QDir().rmdir(gone));
    const QString relative = driveC(QStringLiteral("/FS98")).mid(1); // names C:\FS98 if taken from "/"
    EXPECT_EQ(map.toWindowsPath(relative), std::nullopt);
    EXPECT_EQ(map.toWindowsPath(driveC(QStringLiteral("/FS98"))), QStringLiteral("C:\\FS98"));
    EXPECT_EQ(map.currentFolder(QLatin1Char('Z')), QStringLiteral("Z:\\"));
    EXPECT_EQ(map.currentDrive(), QLatin1Char('C'));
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
    EXPECT_EQ(map.toWindowsPath(driveC(QStringLiteral("/FS98/GAUGES"))), QStringLiteral("C:\\FS98\\GAUGES"));
    EXPECT_EQ(map.toWindowsPath(driveC()), QStringLiteral("C:\\"));
    EXPECT_EQ(map.toWindowsPath(driveC(QStringLiteral("/FS98/../FS98/"))), QStringLiteral("C:\\FS98"));
    EXPECT_EQ(map.toWindowsPath(canonical(tree.root()) + QStringLiteral("/cdrom")), QStringLiteral("D:\\"));
    EXPECT_EQ(map.toWindowsPath(canonical(tree.root()) + QStringLiteral("/other/x")),
              QStringLiteral("Z:\\other\\x"));
    // A host name that no Windows path could name has no Windows path.
    EXPECT_EQ(map.toWindowsPath(driveC(QStringLiteral("/a\\b"))), std::nullopt);
    // Through a link that no drive covers, the link's target decides.
    QFile::remove(tree.path(QStringLiteral("prefix/dosdevices/z:")));
    QFile::link(driveC(QStringLiteral("/FS98")), tree.path(QStringLiteral("viaLink")));
    EXPECT_EQ(DriveMap::fromPrefix(prefix).toWindowsPath(tree.path(QStringLiteral("viaLink/GAUGES"))),
              QStringLiteral("C:\\FS98\\GAUGES"));
    const DriveMap onlyC = DriveMap::fromPrefix(tree.path(QStringLiteral("none")));
    EXPECT_EQ(onlyC.toWindowsPath(QStringLiteral("/usr/share")), QStringLiteral("C:\\usr\\share"));
}

TEST_F(DriveMapTest, CurrentFolderAndDriveFollowTheProcess)
{
    const DriveMap map = DriveMap::fromPrefix(prefix);
    const CurrentFolder inside(driveC(QStringLiteral("/FS98")));
    EXPECT_EQ(map.currentFolder(QLatin1Char('c')), QStringLiteral("C:\\FS98"));
    EXPECT_EQ(map.currentFolder(QLatin1Char('D')), QStringLiteral("D:\\"));
    EXPECT_EQ(map.currentFolder(QLatin1Char('E')), QStringLiteral("E:\\"));
    EXPECT_EQ(map.currentDrive(), QLatin1Char('C'));
    {
        const CurrentFolder cdrom(tree.path(QStringLiteral("cdrom")));
        EXPECT_EQ(map.currentDrive(), QLatin1Char('D'));
        EXPECT_EQ(map.currentFolder(QLatin1Char('C')), QStringLiteral("C:\\"));
    }
    const DriveMap noZ = [&] {
        QFile::remove(tree.path(QStringLiteral("prefix/dosdevices/z:")));
        return DriveMap::fromPrefix(prefix);
    }();
    const CurrentFolder outside(QDir::rootPath());
    EXPECT_EQ(noZ.currentDrive(), QLatin1Char('C'));
}

} // namespace
