#include "platform/Attributes.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Readable QStrings in failure output.
void PrintTo(const QString &s, std::ostream *out)
{
    *out << '"' << s.toStdString() << '"';
}

using platform::Attr::Archive;
using platform::Attr::Directory;
using platform::Attr::Hidden;
using platform::Attr::ReadOnly;
using platform::Attr::System;
using platform::DriveMap;
using platform::FileOp;
using platform::PlatformError;
using platform::ScopedFaultHook;
using platform::WinFileSystem;

namespace {

// Extended attributes need a disk-backed folder; tmpfs may refuse user.* names.
const bool tempOnDisk = [] {
    if (!qEnvironmentVariableIsSet("TMPDIR"))
        qputenv("TMPDIR", "/var/tmp");
    return true;
}();

std::string text(const QString &s)
{
    return s.toStdString();
}

// The message of the PlatformError that `action` throws, or "no failure".
std::string failureOf(const std::function<void()> &action)
{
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
    WinFileSystemTest() : fs(DriveMap::fromPrefix(tree.makeWinePrefix())) {}

    // A file or folder ("name/") on drive C:.
    QString onC(const QString &relative, const QByteArray &content = {})
    {
        const QString path = QStringLiteral("prefix/drive_c/") + relative;
        return relative.endsWith(u'/') ? tree.makeFolder(path) : tree.writeFile(path, content);
    }

    [[nodiscard]] QString hostC(const QString &relative) const
    {
        return tree.path(QStringLiteral("prefix/drive_c/") + relative);
    }

    [[nodiscard]] QStringList search(const QString &pattern, int filter)
    {
        QStringList names;
        for (QString name = fs.findFirst(pattern, filter); !name.isEmpty(); name = fs.findNext())
            names.append(name);
        return names;
    }

    // Sets user.DOSATTRIB, or skips the test where the file system refuses extended attributes.
    void setDosAttrib(const QString &hostPath, const QByteArray &value)
    {
        if (::setxattr(QFile::encodeName(hostPath).constData(), "user.DOSATTRIB", value.constData(),
                       size_t(value.size()), 0) != 0)
            GTEST_SKIP() << "the file system refuses extended attributes here";
    }

    TempTree tree;
    WinFileSystem fs;
};

// --- resolution -------------------------------------------------------------------------------------

struct ResolveCase
{
    const char16_t *windowsPath;
    const char16_t *hostRelative; // below drive_c; nullptr: the path must fail with `reason`
    const char *reason;
};

class ResolveTest : public WinFileSystemTest, public ::testing::WithParamInterface<ResolveCase>
{
};

TEST_P(ResolveTest, ResolvesNameByName)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.GAU"));
    onC(QStringLiteral("FS98/GAUGES/Dup.GAU"));
    onC(QStringLiteral("FS98/GAUGES/DUP.GAU"));
    onC(QStringLiteral("FS98/AIRCRAFT/"));
    onC(QStringLiteral("FS98/GAUGES/a:b.GAU"));
    onC(QStringLiteral("FS98/GAUGES/Tail."));
    onC(QStringLiteral("FS98/GAUGES/Who?"));
    onC(QStringLiteral("FS98/GAUGES/stra\u00dfe.GAU"));
    onC(QStringLiteral("FS98/GAUGES/STRASSE.GAU"));
    for (const QByteArray &alike : {QByteArray("D\xFCsseldorf"), QByteArray("D\xFDsseldorf")}) {
        const int fd = ::open((QFile::encodeName(hostC(QStringLiteral("FS98/GAUGES/"))) + alike).constData(),
                              O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const ResolveCase &c = GetParam();
    const QString windowsPath = QString::fromUtf16(c.windowsPath);
    if (c.hostRelative) {
        EXPECT_EQ(fs.hostPath(windowsPath, QStringLiteral("open")), hostC(QString::fromUtf16(c.hostRelative)));
    } else {
        EXPECT_EQ(failureOf([&] { (void)fs.hostPath(windowsPath, QStringLiteral("open")); }),
                  "Cannot open " + text(windowsPath) + ": " + c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ResolveTest, ::testing::Values(
    ResolveCase{u"C:\\FS98\\GAUGES\\Clock.GAU", u"FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"c:\\fs98\\gauges\\CLOCK.gau", u"FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"C:\\\\FS98\\\\\\GAUGES\\.\\Clock.GAU", u"FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"C:/FS98/AIRCRAFT/../GAUGES/Clock.GAU", u"FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"C:\\..\\..\\..\\FS98\\GAUGES\\Clock.GAU", u"FS98/GAUGES/Clock.GAU", nullptr},
    ResolveCase{u"C:\\FS98\\GAUGES\\DUP.GAU", u"FS98/GAUGES/DUP.GAU", nullptr},   // the exact name wins
    ResolveCase{u"C:\\FS98\\GAUGES\\dup.gau", nullptr, "Ambiguous name"},        // never a guess
    ResolveCase{u"C:\\FS98\\GAUGES\\Nope.GAU", nullptr, "No such file or directory"},
    ResolveCase{u"C:\\FS98\\GAUGES\\Clock.GAU\\x", nullptr, "No such file or directory"},
    ResolveCase{u"C:\\FS98\\GAUGES\\A:B.GAU", u"FS98/GAUGES/a:b.GAU", nullptr},      // Wine reaches a colon
    ResolveCase{u"C:\\FS98\\GAUGES\\Tail.", nullptr, "No such file or directory"},  // but not a final dot
    ResolveCase{u"C:\\FS98\\GAUGES\\Who?", nullptr, "No such file or directory"},   // nor a wildcard
    ResolveCase{u"C:\\FS98\\GAUGES\\STRASSE.GAU", u"FS98/GAUGES/STRASSE.GAU", nullptr},
    ResolveCase{u"C:\\FS98\\GAUGES\\STRAßE.GAU", u"FS98/GAUGES/straße.GAU", nullptr},  // ß stays ß
    ResolveCase{u"C:\\FS98\\GAUGES\\strasse.gau", u"FS98/GAUGES/STRASSE.GAU", nullptr},
    ResolveCase{u"C:\\FS98\\GAUGES\\D\uFFFDsseldorf", nullptr, "Ambiguous name"}, // two host names, one listed
    ResolveCase{u"\\\\server\\share", nullptr, "Invalid name"},
    ResolveCase{u"Q:\\FS98", nullptr, "No such drive"}));

TEST_F(WinFileSystemTest, DotDotNamesNeverLeaveTheirFolderOrTheDrive)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.GAU"));
    // A host name holding a backslash is one name on Linux; Windows could only read it as a path.
    onC(QStringLiteral("FS98/GAUGES/..\\x.GAU"), "inside");
    tree.writeFile(QStringLiteral("prefix/x.GAU"), "outside the drive");
    tree.writeFile(QStringLiteral("x.GAU"), "outside the prefix");

    EXPECT_EQ(search(QStringLiteral("C:\\FS98\\GAUGES\\*.*"), 0), QStringList{QStringLiteral("Clock.GAU")});
    EXPECT_EQ(search(QStringLiteral("C:\\FS98\\GAUGES\\..\\..\\x.GAU"), 0), QStringList());
    EXPECT_EQ(search(QStringLiteral("C:\\FS98\\GAUGES\\..\\..\\..\\..\\x.GAU"), 0), QStringList());
    EXPECT_EQ(search(QStringLiteral("C:\\FS98\\GAUGES\\..\\x.GAU"), 0), QStringList());
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(QStringLiteral("C:\\FS98\\GAUGES\\..\\x.GAU")); }),
              "Cannot get the length of C:\\FS98\\GAUGES\\..\\x.GAU: No such file or directory");
    EXPECT_NE(failureOf([&] { fs.deleteFile(QStringLiteral("C:\\FS98\\GAUGES\\..\\..\\..\\..\\x.GAU")); }),
              "no failure");
    EXPECT_TRUE(tree.exists(QStringLiteral("prefix/x.GAU")));
    EXPECT_TRUE(tree.exists(QStringLiteral("x.GAU")));
    EXPECT_TRUE(tree.exists(QStringLiteral("prefix/drive_c/FS98/GAUGES/..\\x.GAU")));

    // Once C:\x.GAU exists, that is what ..\..\x.GAU names.
    onC(QStringLiteral("x.GAU"), "root of C");
    EXPECT_EQ(fs.fileLength(QStringLiteral("C:\\FS98\\GAUGES\\..\\..\\..\\x.GAU")), 9);
}

// Every entry is listed as Wine lists it: stray bytes as U+FFFD, forbidden characters as they
// are. Those Wine reaches by name are reached; the others are missing.
TEST_F(WinFileSystemTest, NamesAreListedAsWineShowsThem)
{
    onC(QStringLiteral("G/ok.GAU"));
    for (const QByteArray &name : {QByteArray("bad\xff.GAU"), QByteArray("a:b.GAU"), QByteArray("q?.GAU"),
                                   QByteArray("tab\t.GAU"), QByteArray("pipe|.GAU"), QByteArray("star*.GAU")}) {
        const int fd = ::open((QFile::encodeName(hostC(QStringLiteral("G/"))) + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << name.constData();
        ::close(fd);
    }
    EXPECT_EQ(search(QStringLiteral("C:\\G\\*.GAU"), 0),
              (QStringList{QStringLiteral("a:b.GAU"), QStringLiteral("bad\uFFFD.GAU"), QStringLiteral("ok.GAU"),
                           QStringLiteral("pipe|.GAU"), QStringLiteral("q?.GAU"), QStringLiteral("star*.GAU"),
                           QStringLiteral("tab\t.GAU")}));
    // A name that merely starts with U+FEFF is a name like any other, kept whole.
    const QString bom = QString(QChar(0xFEFF)) + QStringLiteral("bom.GAU");
    onC(QStringLiteral("H/") + bom, "abc");
    EXPECT_EQ(search(QStringLiteral("C:\\H\\*.GAU"), 0), QStringList{bom});
    EXPECT_EQ(fs.fileLength(QStringLiteral("C:\\H\\") + bom), 3);
    EXPECT_EQ(search(QStringLiteral("C:\\G\\A:B.gau"), 0), QStringList{QStringLiteral("a:b.GAU")});
    EXPECT_EQ(fs.fileLength(QStringLiteral("C:\\G\\A:B.gau")), 0);
    EXPECT_EQ(fs.fileLength(QStringLiteral("C:\\G\\bad\uFFFD.GAU")), 0);
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(QStringLiteral("C:\\G\\q?.GAU")); }),
              "Cannot get the length of C:\\G\\q?.GAU: No such file or directory");
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(QStringLiteral("C:\\G\\tab\t.GAU")); }),
              "Cannot get the length of C:\\G\\tab\t.GAU: No such file or directory");
}

TEST_F(WinFileSystemTest, DriveThatIsNotReadyFails)
{
    tree.addDrive(QLatin1Char('e'), tree.path(QStringLiteral("no-medium")));
    WinFileSystem withE(DriveMap::fromPrefix(tree.path(QStringLiteral("prefix"))));
    EXPECT_EQ(failureOf([&] { (void)withE.findFirst(QStringLiteral("E:\\*.*"), Directory); }),
              "Cannot list E:\\: Drive not ready");
    EXPECT_EQ(failureOf([&] { (void)withE.attributes(QStringLiteral("E:\\x")); }),
              "Cannot read attributes of E:\\x: Drive not ready");
}

// --- the directory search ---------------------------------------------------------------------------

TEST_F(WinFileSystemTest, ListsDotsFirstThenWineOrder)
{
    for (const char *name : {"_x", "B2", "Zulu", "9b", "b", "aB", "Alpha", "#a", "Ébc", "Ab"})
        onC(QStringLiteral("ORDER/") + QString::fromUtf8(name));
    const QStringList expected = {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("#a"),
                                  QStringLiteral("9b"), QStringLiteral("Ab"), QStringLiteral("aB"),
                                  QStringLiteral("Alpha"), QStringLiteral("b"), QStringLiteral("B2"),
                                  QStringLiteral("Zulu"), QStringLiteral("_x"), QString::fromUtf8("Ébc")};
    EXPECT_EQ(search(QStringLiteral("C:\\ORDER\\*.*"), Directory), expected);
    EXPECT_EQ(search(QStringLiteral("c:\\order\\"), Directory), expected);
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
    onC(QStringLiteral("G/plain.GAU"));
    ::chmod(QFile::encodeName(onC(QStringLiteral("G/ro.gau"))).constData(), 0444);
    onC(QStringLiteral("G/.hidden.GAU"));
    onC(QStringLiteral("G/sub.GAU/"));
    onC(QStringLiteral("G/README"));
    QFile::link(hostC(QStringLiteral("G/nowhere")), hostC(QStringLiteral("G/dangling.GAU")));
    QFile::link(hostC(QStringLiteral("G/plain.GAU")), hostC(QStringLiteral("G/link.GAU")));
    const FilterCase &c = GetParam();
    const QString expected = QString::fromUtf16(c.expected);
    EXPECT_EQ(search(QString::fromUtf16(c.pattern), c.filter),
              expected.isEmpty() ? QStringList() : expected.split(u'|'));
}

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
    onC(QStringLiteral("A/one.GAU"));
    onC(QStringLiteral("A/two.GAU"));
    onC(QStringLiteral("B/three.GAU"));
    EXPECT_EQ(fs.findNext(), QString());
    EXPECT_EQ(fs.findFirst(QStringLiteral("C:\\A\\*.GAU"), 0), QStringLiteral("one.GAU"));
    EXPECT_EQ(fs.findFirst(QStringLiteral("C:\\B\\*.GAU"), 0), QStringLiteral("three.GAU"));
    EXPECT_EQ(fs.findNext(), QString());
    EXPECT_EQ(fs.findNext(), QString());
}

TEST_F(WinFileSystemTest, FolderThatCannotBeReadFails)
{
    onC(QStringLiteral("AIRCRAFT/Cessna/panel.cfg"));
    const ScopedFaultHook hook([](FileOp op, const QString &) { return op == FileOp::List ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(QStringLiteral("C:\\AIRCRAFT\\"), Directory); }),
              "Cannot list C:\\AIRCRAFT\\: Permission denied");
}

// The seam is asked once per listing, when it starts, even when its first names need no reading.
TEST_F(WinFileSystemTest, AListingAsksTheSeamOnceWhenItStarts)
{
    onC(QStringLiteral("F/b.GAU"));
    onC(QStringLiteral("F/a.GAU"));
    int lists = 0;
    int error = 0;
    const ScopedFaultHook hook([&](FileOp op, const QString &) {
        lists += op == FileOp::List ? 1 : 0;
        return op == FileOp::List ? error : 0;
    });
    EXPECT_EQ(search(QStringLiteral("C:\\F\\*.*"), Directory),
              QStringList({QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a.GAU"), QStringLiteral("b.GAU")}));
    EXPECT_EQ(lists, 1);
    error = EIO;
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(QStringLiteral("C:\\F\\*.*"), Directory); }),
              "Cannot list C:\\F\\: Input/output error");
    EXPECT_EQ(fs.findNext(), QString());
    EXPECT_EQ(lists, 2);
}

// A search left at its dot entries, then one that reads its folder to the end.
TEST_F(WinFileSystemTest, ASearchLeftAtItsDotsGivesWayToTheNext)
{
    onC(QStringLiteral("F/sub/x.GAU"));
    EXPECT_EQ(fs.findFirst(QStringLiteral("C:\\F\\*.*"), Directory), QStringLiteral("."));
    EXPECT_EQ(fs.findFirst(QStringLiteral("C:\\F\\SUB\\*.*"), Directory), QStringLiteral("."));
    EXPECT_EQ(fs.findNext(), QStringLiteral(".."));
    EXPECT_EQ(fs.findNext(), QStringLiteral("x.GAU"));
    EXPECT_EQ(fs.findNext(), QString());
}

TEST_F(WinFileSystemTest, ListsAHundredThousandEntries)
{
    const QByteArray folder = QFile::encodeName(onC(QStringLiteral("BIG/")));
    for (int i = 0; i < 100000; ++i) {
        const QByteArray name = folder + "/g" + QByteArray::number(i).rightJustified(6, '0') + ".GAU";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QStringList names = search(QStringLiteral("C:\\BIG\\*.GAU"), 0);
    ASSERT_EQ(names.size(), 100000);
    EXPECT_EQ(names.front(), QStringLiteral("g000000.GAU"));
    EXPECT_EQ(names.back(), QStringLiteral("g099999.GAU"));
}

// --- attributes -------------------------------------------------------------------------------------

TEST_F(WinFileSystemTest, AttributesOfFoldersAndFiles)
{
    onC(QStringLiteral("F/"));
    onC(QStringLiteral("F/file.GAU"));
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\F")), Directory);
    EXPECT_EQ(fs.attributes(QStringLiteral("c:\\f\\FILE.gau")), Archive);
    EXPECT_EQ(failureOf([&] { (void)fs.attributes(QStringLiteral("C:\\F\\none")); }),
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
    ::chmod(QFile::encodeName(onC(QStringLiteral("f.GAU"))).constData(), GetParam().mode);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\f.GAU")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WriteBitsTest, ::testing::Values(
    ModeCase{0644, Archive}, ModeCase{0444, Archive | ReadOnly}, ModeCase{0400, Archive | ReadOnly},
    ModeCase{0000, Archive | ReadOnly}, ModeCase{0464, Archive}, ModeCase{0442, Archive}));

TEST_F(WinFileSystemTest, DotNameIsHiddenWithoutStoredAttributes)
{
    onC(QStringLiteral(".secret.GAU"));
    onC(QStringLiteral(".dotfolder/"));
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\.secret.GAU")), Archive | Hidden);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\.dotfolder")), Directory | Hidden);
}

struct DosAttribCase
{
    const char16_t *name;
    const char *stored;
    int expected;
};

class DosAttribTest : public WinFileSystemTest, public ::testing::WithParamInterface<DosAttribCase>
{
};

TEST_P(DosAttribTest, StoredHiddenAndSystemWin)
{
    const DosAttribCase &c = GetParam();
    setDosAttrib(onC(QString::fromUtf16(c.name)), c.stored);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\") + QString::fromUtf16(c.name)), c.expected);
    if (c.expected & (Hidden | System)) {
        EXPECT_EQ(fs.findFirst(QStringLiteral("C:\\*.GAU"), Directory), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DosAttribTest, ::testing::Values(
    DosAttribCase{u"h.GAU", "0x2", Archive | Hidden},
    DosAttribCase{u"s.GAU", "0x4", Archive | System},
    DosAttribCase{u"hs.GAU", "0x26", Archive | Hidden | System},
    DosAttribCase{u"ro.GAU", "0x1", Archive},          // only hidden and system are taken from it
    DosAttribCase{u".dot0.GAU", "0x0", Archive | Hidden},  // a dot name is hidden whatever is stored,
    DosAttribCase{u".dot4.GAU", "0x4", Archive | System | Hidden})); // as Wine's attrib shows it

TEST_F(WinFileSystemTest, LinksAreFollowedAndDanglingOnesAreSystem)
{
    onC(QStringLiteral("real/"));
    ::chmod(QFile::encodeName(onC(QStringLiteral("ro.GAU"))).constData(), 0444);
    QFile::link(hostC(QStringLiteral("real")), hostC(QStringLiteral("toFolder")));
    QFile::link(hostC(QStringLiteral("ro.GAU")), hostC(QStringLiteral("toFile.GAU")));
    QFile::link(hostC(QStringLiteral("gone")), hostC(QStringLiteral("dangling.GAU")));
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\toFolder")), Directory);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\toFile.GAU")), Archive | ReadOnly);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\dangling.GAU")), Archive | System);
}

// Attributes read while a listing is in progress answer as they would without it.
TEST_F(WinFileSystemTest, AttributesDuringAListingAreThoseOfTheEntries)
{
    onC(QStringLiteral("F/sub/"));
    ::chmod(QFile::encodeName(onC(QStringLiteral("F/ro.GAU"))).constData(), 0444);
    onC(QStringLiteral("F/rw.GAU"));
    QFile::link(hostC(QStringLiteral("F/ro.GAU")), hostC(QStringLiteral("F/link.GAU")));
    QStringList words;
    for (QString name = fs.findFirst(QStringLiteral("C:\\f\\"), Directory); !name.isEmpty(); name = fs.findNext())
        words.append(name + u'=' + QString::number(fs.attributes(QStringLiteral("C:\\F\\") + name)));
    EXPECT_EQ(words, QStringList({QStringLiteral(".=16"), QStringLiteral("..=16"), QStringLiteral("link.GAU=33"),
                                  QStringLiteral("ro.GAU=33"), QStringLiteral("rw.GAU=32"),
                                  QStringLiteral("sub=16")}));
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
    setDosAttrib(onC(QStringLiteral("probe")), "0x0"); // skips where nothing can be stored
    onC(QStringLiteral("F/a.GAU"));
    onC(QStringLiteral("F/b.GAU"));
    onC(QStringLiteral("F/c.GAU"));
    ASSERT_EQ(fs.findFirst(QStringLiteral("C:\\F\\*.GAU"), 0), QStringLiteral("a.GAU"));
    ASSERT_EQ(fs.attributes(QStringLiteral("C:\\F\\a.GAU")), Archive);
    GetParam().change(fs);
    std::string word;
    try {
        word = std::to_string(fs.attributes(QStringLiteral("C:\\F\\a.GAU")));
    } catch (const PlatformError &error) {
        word = text(error.message());
    }
    EXPECT_EQ(word, GetParam().expected);
    EXPECT_EQ(fs.findNext(), QStringLiteral("b.GAU")); // the search itself goes on
}

INSTANTIATE_TEST_SUITE_P(Table, ChangeAfterListingTest, ::testing::Values(
    ChangeAfterListingCase{"hidden", [](WinFileSystem &fs) { fs.setAttributes(QStringLiteral("C:\\F\\a.GAU"), Hidden); },
                           "34"},
    ChangeAfterListingCase{"system", [](WinFileSystem &fs) { fs.setAttributes(QStringLiteral("C:\\F\\a.GAU"), System); },
                           "36"},
    ChangeAfterListingCase{"deleted", [](WinFileSystem &fs) { fs.deleteFile(QStringLiteral("C:\\F\\a.GAU")); },
                           "Cannot read attributes of C:\\F\\a.GAU: No such file or directory"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- length and text --------------------------------------------------------------------------------

TEST_F(WinFileSystemTest, FileLengthIsSixtyFourBit)
{
    onC(QStringLiteral("G/Clock.GAU"), QByteArray(1234, 'x'));
    const QString big = onC(QStringLiteral("G/Huge.GAU"));
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), 5LL << 30), 0);
    EXPECT_EQ(fs.fileLength(QStringLiteral("C:\\G\\clock.gau")), 1234);
    EXPECT_EQ(fs.fileLength(QStringLiteral("C:\\G\\Huge.GAU")), 5LL << 30);
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(QStringLiteral("C:\\G")); }),
              "Cannot get the length of C:\\G: Is a directory");
}

TEST_F(WinFileSystemTest, OpenTextFindsTheFileWithoutRegardToCase)
{
    onC(QStringLiteral("AIRCRAFT/C172/PANEL.CFG"), "gauge00=Compass, 1, 1\r\n");
    platform::TextFileReader reader = fs.openText(QStringLiteral("C:\\AIRCRAFT\\c172\\panel.cfg"));
    ASSERT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), QStringLiteral("gauge00=Compass, 1, 1"));
    EXPECT_EQ(failureOf([&] { (void)fs.openText(QStringLiteral("C:\\AIRCRAFT\\none.cfg")); }),
              "Cannot open C:\\AIRCRAFT\\none.cfg: No such file or directory");
}

// --- folders for the drive and directory lists ------------------------------------------------------

TEST_F(WinFileSystemTest, CanonicalFolderSpellsNamesAsStored)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.GAU"));
    EXPECT_EQ(fs.canonicalFolder(QStringLiteral("c:\\fs98\\gauges")), QStringLiteral("C:\\FS98\\GAUGES"));
    EXPECT_EQ(fs.canonicalFolder(QStringLiteral("c:\\fs98\\gauges\\")), QStringLiteral("C:\\FS98\\GAUGES"));
    EXPECT_EQ(fs.canonicalFolder(QStringLiteral("C:\\FS98\\..")), QStringLiteral("C:\\"));
    EXPECT_EQ(fs.canonicalFolder(QStringLiteral("c:\\")), QStringLiteral("C:\\"));
    EXPECT_EQ(fs.hostFolder(QStringLiteral("C:\\fs98")), hostC(QStringLiteral("FS98")));
    EXPECT_EQ(failureOf([&] { (void)fs.canonicalFolder(QStringLiteral("C:\\none")); }),
              "Cannot open C:\\none: No such file or directory");
    EXPECT_EQ(failureOf([&] { (void)fs.hostFolder(QStringLiteral("C:\\FS98\\GAUGES\\Clock.GAU")); }),
              "Cannot open C:\\FS98\\GAUGES\\Clock.GAU: Not a directory");
    const ScopedFaultHook hook([](FileOp op, const QString &) { return op == FileOp::List ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { (void)fs.canonicalFolder(QStringLiteral("C:\\FS98")); }),
              "Cannot open C:\\FS98: Permission denied");
}

TEST_F(WinFileSystemTest, SubfoldersAreTheVisibleFoldersSortedWithoutRegardToCase)
{
    for (const char *name : {"b/", "A/", "c/", ".hidden/", "d.GAU", "real/"})
        onC(QStringLiteral("P/") + QLatin1StringView(name));
    QFile::link(hostC(QStringLiteral("P/real")), hostC(QStringLiteral("P/Linked")));
    QFile::link(hostC(QStringLiteral("P/gone")), hostC(QStringLiteral("P/dangling")));
    const QStringList expected = {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("Linked"), QStringLiteral("real")};
    EXPECT_EQ(fs.subfolders(QStringLiteral("c:\\p")), expected);
    EXPECT_EQ(fs.subfolders(QStringLiteral("C:\\")), QStringList{QStringLiteral("P")});
    EXPECT_EQ(failureOf([&] { (void)fs.subfolders(QStringLiteral("C:\\P\\d.GAU")); }),
              "Cannot list C:\\P\\d.GAU: Not a directory");
}

// --- copy -----------------------------------------------------------------------------------------------

class CopyTest : public WinFileSystemTest
{
protected:
    CopyTest()
    {
        onC(QStringLiteral("G/Clock.gau"), source);
        onC(QStringLiteral("Backup/"));
    }

    // Everything in the backup folder, dot names (a left-over temporary file) included.
    [[nodiscard]] QStringList backupEntries() const
    {
        return QDir(hostC(QStringLiteral("Backup"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                               | QDir::NoDotAndDotDot);
    }

    const QByteArray source = QByteArray(200 * 1024 + 7, 'g');
    const QString from = QStringLiteral("C:\\G\\Clock.gau");
    const QString to = QStringLiteral("C:\\Backup\\Clock.GAU");
};

TEST_F(CopyTest, CopiesTheBytesUnderTheNewNameAndLeavesTheSource)
{
    fs.copyFile(QStringLiteral("c:\\g\\CLOCK.GAU"), to);
    EXPECT_EQ(tree.read(QStringLiteral("prefix/drive_c/Backup/Clock.GAU")), source);
    EXPECT_EQ(tree.read(QStringLiteral("prefix/drive_c/G/Clock.gau")), source);
    EXPECT_EQ(backupEntries(), QStringList{QStringLiteral("Clock.GAU")});
}

TEST_F(CopyTest, NeverReplacesAFileOfTheSameNameInAnyCase)
{
    onC(QStringLiteral("Backup/CLOCK.gau"), "older backup");
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), "Cannot copy C:\\Backup\\Clock.GAU: File exists");
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, QStringLiteral("C:\\G\\CLOCK.GAU")); }),
              "Cannot copy C:\\G\\CLOCK.GAU: File exists");
    EXPECT_EQ(tree.read(QStringLiteral("prefix/drive_c/Backup/CLOCK.gau")), "older backup");
    EXPECT_EQ(tree.read(QStringLiteral("prefix/drive_c/G/Clock.gau")), source);
    EXPECT_EQ(backupEntries(), QStringList{QStringLiteral("CLOCK.gau")});
}

TEST_F(CopyTest, AFileThatAppearsDuringTheCopyIsNotReplaced)
{
    int writes = 0;
    const ScopedFaultHook hook([&](FileOp op, const QString &) {
        if (op == FileOp::CopyWrite && ++writes == 2)
            tree.writeFile(QStringLiteral("prefix/drive_c/Backup/Clock.GAU"), "written meanwhile");
        return 0;
    });
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), "Cannot copy C:\\Backup\\Clock.GAU: File exists");
    EXPECT_EQ(tree.read(QStringLiteral("prefix/drive_c/Backup/Clock.GAU")), "written meanwhile");
    EXPECT_EQ(backupEntries(), QStringList{QStringLiteral("Clock.GAU")});
}

TEST_F(CopyTest, MissingEndsAreNamedInTheFailure)
{
    EXPECT_EQ(failureOf([&] { fs.copyFile(QStringLiteral("C:\\G\\None.GAU"), to); }),
              "Cannot copy C:\\G\\None.GAU: No such file or directory");
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, QStringLiteral("C:\\NoFolder\\Clock.GAU")); }),
              "Cannot copy C:\\NoFolder\\Clock.GAU: No such file or directory");
    EXPECT_EQ(failureOf([&] { fs.copyFile(QStringLiteral("C:\\G"), to); }), "Cannot copy C:\\G: Is a directory");
    EXPECT_TRUE(backupEntries().isEmpty());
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
    const ScopedFaultHook hook([&](FileOp op, const QString &) { return op == c.op && ++calls == c.call ? c.error : 0; });
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), c.message);
    EXPECT_TRUE(backupEntries().isEmpty()) << text(backupEntries().join(u' '));
    EXPECT_EQ(tree.read(QStringLiteral("prefix/drive_c/G/Clock.gau")), source);
}

// The seam is asked once before each end is opened, before each read and write, and before the flush.
INSTANTIATE_TEST_SUITE_P(Table, CopyFaultTest, ::testing::Values(
    CopyFaultCase{FileOp::CopyRead, 1, EIO, "Cannot copy C:\\G\\Clock.gau: Input/output error"},
    CopyFaultCase{FileOp::CopyRead, 3, EIO, "Cannot copy C:\\G\\Clock.gau: Input/output error"},
    CopyFaultCase{FileOp::CopyWrite, 1, EACCES, "Cannot copy C:\\Backup\\Clock.GAU: Permission denied"},
    CopyFaultCase{FileOp::CopyWrite, 2, ENOSPC, "Cannot copy C:\\Backup\\Clock.GAU: No space left on device"},
    CopyFaultCase{FileOp::CopyWrite, 6, EIO, "Cannot copy C:\\Backup\\Clock.GAU: Input/output error"}));

// --- delete and set attributes ----------------------------------------------------------------------

TEST_F(WinFileSystemTest, DeleteRemovesOneFile)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.GAU"));
    onC(QStringLiteral("FS98/GAUGES/Compass.GAU"));
    fs.deleteFile(QStringLiteral("c:\\fs98\\gauges\\clock.gau"));
    EXPECT_FALSE(tree.exists(QStringLiteral("prefix/drive_c/FS98/GAUGES/Clock.GAU")));
    EXPECT_TRUE(tree.exists(QStringLiteral("prefix/drive_c/FS98/GAUGES/Compass.GAU")));
    EXPECT_EQ(failureOf([&] { fs.deleteFile(QStringLiteral("C:\\FS98\\GAUGES\\Clock.GAU")); }),
              "Cannot delete C:\\FS98\\GAUGES\\Clock.GAU: No such file or directory");
}

TEST_F(WinFileSystemTest, DeleteRemovesALinkNeverItsTarget)
{
    onC(QStringLiteral("G/Target.GAU"), "keep");
    QFile::link(hostC(QStringLiteral("G/Target.GAU")), hostC(QStringLiteral("G/Link.GAU")));
    QFile::link(hostC(QStringLiteral("G/gone")), hostC(QStringLiteral("G/Dangling.GAU")));
    fs.deleteFile(QStringLiteral("C:\\G\\Link.GAU"));
    fs.deleteFile(QStringLiteral("C:\\G\\Dangling.GAU"));
    EXPECT_EQ(QDir(hostC(QStringLiteral("G"))).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Target.GAU")});
    EXPECT_EQ(tree.read(QStringLiteral("prefix/drive_c/G/Target.GAU")), "keep");
}

TEST_F(WinFileSystemTest, DeleteRefusesFoldersAndReadOnlyFiles)
{
    onC(QStringLiteral("G/sub/"));
    ::chmod(QFile::encodeName(onC(QStringLiteral("G/ro.GAU"))).constData(), 0444);
    EXPECT_EQ(failureOf([&] { fs.deleteFile(QStringLiteral("C:\\G\\sub")); }), "Cannot delete C:\\G\\sub: Is a directory");
    EXPECT_EQ(failureOf([&] { fs.deleteFile(QStringLiteral("C:\\G\\ro.GAU")); }),
              "Cannot delete C:\\G\\ro.GAU: Permission denied");
    EXPECT_TRUE(tree.exists(QStringLiteral("prefix/drive_c/G/sub")));
    ASSERT_TRUE(tree.exists(QStringLiteral("prefix/drive_c/G/ro.GAU")));
    fs.setAttributes(QStringLiteral("C:\\G\\ro.GAU"), 0);
    fs.deleteFile(QStringLiteral("C:\\G\\ro.GAU"));
    EXPECT_FALSE(tree.exists(QStringLiteral("prefix/drive_c/G/ro.GAU")));
}

TEST_F(WinFileSystemTest, DeleteThatTheSystemRefusesLeavesTheFile)
{
    onC(QStringLiteral("FS98/GAUGES/Clock.GAU"));
    const ScopedFaultHook hook([](FileOp op, const QString &) { return op == FileOp::Delete ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { fs.deleteFile(QStringLiteral("C:\\FS98\\GAUGES\\Clock.GAU")); }),
              "Cannot delete C:\\FS98\\GAUGES\\Clock.GAU: Permission denied");
    EXPECT_TRUE(tree.exists(QStringLiteral("prefix/drive_c/FS98/GAUGES/Clock.GAU")));
}

TEST_F(WinFileSystemTest, SetAttributesZeroMakesAnOrdinaryWritableFile)
{
    const QString host = onC(QStringLiteral("G/locked.GAU"));
    setDosAttrib(host, "0x6");
    ::chmod(QFile::encodeName(host).constData(), 0444);
    ASSERT_EQ(fs.attributes(QStringLiteral("C:\\G\\locked.GAU")), Archive | ReadOnly | Hidden | System);
    fs.setAttributes(QStringLiteral("C:\\G\\locked.GAU"), 0);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\G\\locked.GAU")), Archive);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(host).constData(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(fs.findFirst(QStringLiteral("C:\\G\\*.GAU"), 0), QStringLiteral("locked.GAU"));
}

// Word 0 clears the stored bits; a dot name stays hidden, as under Wine. ReadOnly locks the file.
TEST_F(WinFileSystemTest, SetAttributesZeroClearsStoredBitsAndReadOnlyLocks)
{
    setDosAttrib(onC(QStringLiteral("hs.GAU")), "0x6"); // skips where nothing can be stored
    setDosAttrib(onC(QStringLiteral(".dot.GAU")), "0x4");
    fs.setAttributes(QStringLiteral("C:\\hs.GAU"), 0);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\hs.GAU")), Archive);
    fs.setAttributes(QStringLiteral("C:\\.dot.GAU"), 0);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\.dot.GAU")), Archive | Hidden);
    fs.setAttributes(QStringLiteral("C:\\hs.GAU"), ReadOnly);
    EXPECT_EQ(fs.attributes(QStringLiteral("C:\\hs.GAU")), Archive | ReadOnly);
}

// Every operation asks the fault seam first and fails the way it is told.
TEST_F(WinFileSystemTest, EveryOperationAsksTheFaultSeam)
{
    onC(QStringLiteral("G/Clock.GAU"), "x");
    onC(QStringLiteral("B/"));
    const QString file = QStringLiteral("C:\\G\\Clock.GAU");
    const ScopedFaultHook hook([](FileOp, const QString &) { return EIO; });
    const std::string reason = ": Input/output error";
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(QStringLiteral("C:\\G\\*.GAU"), 0); }),
              "Cannot list C:\\G\\" + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.attributes(file); }), "Cannot read attributes of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.setAttributes(file, 0); }), "Cannot set attributes of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(file); }), "Cannot get the length of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.openText(file); }), "Cannot open " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.deleteFile(file); }), "Cannot delete " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.copyFile(file, QStringLiteral("C:\\B\\Clock.GAU")); }),
              "Cannot copy " + text(file) + reason);
    EXPECT_TRUE(tree.exists(QStringLiteral("prefix/drive_c/G/Clock.GAU")));
}

} // namespace
