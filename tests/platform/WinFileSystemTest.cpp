/*
 * Tests a class that maps Windows paths on the drives of a Wine prefix to host files, and checks
 * what it reports. Each test builds host files under the prefix's drive_c in a fresh TempTree,
 * then drives the object through Windows paths and compares names, attribute words and the exact
 * PlatformError text, which has the form "Cannot <verb> <path>: <reason>". Directory searches keep
 * one search per object: findFirst starts it, findNext goes on until it returns empty text, and a
 * new findFirst replaces the old one. ScopedFaultHook makes chosen operations fail with a given
 * errno, runWithCallsRefused refuses chosen system calls, and forked children check how a copy
 * behaves when a signal arrives. A listed file taken with foundFile can be passed back to
 * fileLength, attributes, setAttributes and deleteFile, which then fail if the file changed after
 * it was checked.
 */
#include "platform/Attributes.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include "Fixtures.h"
#include "Seccomp.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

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
    // Runs once during static initialization, before any test makes its temporary tree; a TMPDIR
    // the caller already set is left as it is.
    if (!qEnvironmentVariableIsSet("TMPDIR"))
        qputenv("TMPDIR", "/var/tmp");
    return true;
}();

// QString to UTF-8 std::string, so expectations can be written as string literals and joined with
// "+".
std::string text(const QString &s)
{
    return s.toStdString();
}

// The message of the PlatformError that `action` throws, or "no failure".
std::string failureOf(const std::function<void()> &action)
{
    // Only PlatformError is caught; any other exception leaves the lambda and fails the test. The
    // "no failure" text lets tests compare a successful call with EXPECT_EQ or EXPECT_NE like any
    // other outcome.
    try {
        action();
    } catch (const PlatformError &error) {
        return text(error.message());
    }
    return "no failure";
}

// Base fixture: every test gets its own temporary tree holding a Wine prefix, and a WinFileSystem
// built on that prefix's drive map.
class WinFileSystemTest : public ::testing::Test
{
protected:
    // The initializer can call tree.makeWinePrefix() only because tree is declared above fs, so it
    // is constructed first.
    WinFileSystemTest() : fs(DriveMap::fromPrefix(tree.makeWinePrefix())) {}

    // A file or folder ("name/") on drive C:.
    QString onC(const QString &relative, const QByteArray &content = {})
    {
        // A trailing '/' picks a folder, otherwise a file with the given bytes; either way the
        // host path is returned. For example onC("G/") makes prefix/drive_c/G/ and onC("G/a.GAU",
        // "x") writes a one-byte file.
        const QString path = u"prefix/drive_c/"_s + relative;
        return relative.endsWith(u'/') ? tree.makeFolder(path) : tree.writeFile(path, content);
    }

    // Only builds the host path and creates nothing, which is why it is used for link targets that
    // must stay missing, such as "gone".
    [[nodiscard]] QString hostC(const QString &relative) const
    {
        return tree.path(u"prefix/drive_c/"_s + relative);
    }

    // Drains one whole search. Since empty text marks the end, an empty entry name could not be
    // told from the end of the list.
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
        // Flags 0 create or replace the attribute. The value is stored without a terminating NUL,
        // so "0x2" takes three bytes, which is the length the swapped-in test reads back.
        if (::setxattr(QFile::encodeName(hostPath).constData(), "user.DOSATTRIB", value.constData(),
                       size_t(value.size()), 0) != 0)
            GTEST_SKIP() << "the file system refuses extended attributes here";
    }

    // Declared before fs on purpose: members are built in declaration order.
    TempTree tree;
    WinFileSystem fs;
};

// --- resolution -------------------------------------------------------------------------------------

struct ResolveCase
{
    // The path as handed to hostPath, with its own case and separators.
    const char16_t *windowsPath;
    const char16_t *hostRelative; // below drive_c; nullptr: the path must fail with `reason`
    // The reason after "Cannot open <path>: "; read only when hostRelative is null.
    const char *reason;
};

// The base fixture combined with one table row per test.
class ResolveTest : public WinFileSystemTest, public ::testing::WithParamInterface<ResolveCase>
{
};

// Each row sees the same folder of awkward names: two names that differ only in case, a colon, a
// final dot, a '?', both spellings with ß and SS, and two raw byte names.
TEST_P(ResolveTest, ResolvesNameByName)
{
    onC(u"FS98/GAUGES/Clock.GAU"_s);
    onC(u"FS98/GAUGES/Dup.GAU"_s);
    // Dup.GAU and DUP.GAU differ only in case, so dup.gau matches two entries while DUP.GAU
    // matches one of them exactly.
    onC(u"FS98/GAUGES/DUP.GAU"_s);
    onC(u"FS98/AIRCRAFT/"_s);
    onC(u"FS98/GAUGES/a:b.GAU"_s);
    onC(u"FS98/GAUGES/Tail."_s);
    onC(u"FS98/GAUGES/Who?"_s);
    // straße and STRASSE are separate entries, since ß is not folded to SS.
    onC(u"FS98/GAUGES/stra\u00dfe.GAU"_s);
    onC(u"FS98/GAUGES/STRASSE.GAU"_s);
    // These names are raw bytes that a QString cannot spell, so they are made with open on the
    // encoded folder path. They differ in one byte, and the table row for them expects both to
    // list as the same name with U+FFFD.
    for (const QByteArray &alike : {QByteArray("D\xFCsseldorf"), QByteArray("D\xFDsseldorf")}) {
        // hostC ends with '/' here, so appending the bytes makes a name inside GAUGES.
        const int fd = ::open((QFile::encodeName(hostC(u"FS98/GAUGES/"_s)) + alike).constData(),
                              O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const ResolveCase &c = GetParam();
    const QString windowsPath = QString::fromUtf16(c.windowsPath);
    // hostPath returns encoded host bytes, so they are decoded before being compared with the
    // expected host path.
    if (c.hostRelative) {
        EXPECT_EQ(QFile::decodeName(fs.hostPath(windowsPath, u"open"_s)), hostC(QString::fromUtf16(c.hostRelative)));
    } else {
        // The failure names the Windows path exactly as it was given, not a cleaned-up form.
        EXPECT_EQ(failureOf([&] { (void)fs.hostPath(windowsPath, u"open"_s); }),
                  "Cannot open " + text(windowsPath) + ": " + c.reason);
    }
}

// The third to fifth rows show that repeated separators, '.', forward slashes and '..' are
// resolved, and that '..' at the drive root stays at C:\, so C:\..\..\..\FS98 is C:\FS98. The last
// two rows fail before any folder is read: a UNC path is an invalid name and an unmapped letter
// has no drive.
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
    onC(u"FS98/GAUGES/Clock.GAU"_s);
    // A host name holding a backslash is one name on Linux; Windows could only read it as a path.
    onC(u"FS98/GAUGES/..\\x.GAU"_s, "inside");
    tree.writeFile(u"prefix/x.GAU"_s, "outside the drive");
    tree.writeFile(u"x.GAU"_s, "outside the prefix");

    // The entry whose name holds a backslash is not listed; only Clock.GAU comes back.
    EXPECT_EQ(search(u"C:\\FS98\\GAUGES\\*.*"_s, 0), QStringList{u"Clock.GAU"_s});
    // Two levels up from GAUGES is C:\x.GAU, which does not exist yet, and nothing above drive_c
    // is reached in its place.
    EXPECT_EQ(search(u"C:\\FS98\\GAUGES\\..\\..\\x.GAU"_s, 0), QStringList());
    // Four levels up still stops at C:\, so neither prefix/x.GAU nor the tree's own x.GAU is
    // found.
    EXPECT_EQ(search(u"C:\\FS98\\GAUGES\\..\\..\\..\\..\\x.GAU"_s, 0), QStringList());
    // "..\x.GAU" is read as a path to C:\FS98\x.GAU, never as the host name inside GAUGES.
    EXPECT_EQ(search(u"C:\\FS98\\GAUGES\\..\\x.GAU"_s, 0), QStringList());
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(u"C:\\FS98\\GAUGES\\..\\x.GAU"_s); }),
              "Cannot get the length of C:\\FS98\\GAUGES\\..\\x.GAU: No such file or directory");
    // The delete must fail somehow; the three checks below show that it removed nothing outside
    // the drive nor the odd name inside it.
    EXPECT_NE(failureOf([&] { fs.deleteFile(u"C:\\FS98\\GAUGES\\..\\..\\..\\..\\x.GAU"_s); }),
              "no failure");
    EXPECT_TRUE(tree.exists(u"prefix/x.GAU"_s));
    EXPECT_TRUE(tree.exists(u"x.GAU"_s));
    EXPECT_TRUE(tree.exists(u"prefix/drive_c/FS98/GAUGES/..\\x.GAU"_s));

    // Once C:\x.GAU exists, that is what ..\..\x.GAU names.
    onC(u"x.GAU"_s, "root of C");
    EXPECT_EQ(fs.fileLength(u"C:\\FS98\\GAUGES\\..\\..\\..\\x.GAU"_s), 9);
}

// Every entry is listed as Wine lists it: stray bytes as U+FFFD, forbidden characters as they
// are. Those Wine reaches by name are reached; the others are missing.
TEST_F(WinFileSystemTest, NamesAreListedAsWineShowsThem)
{
    // ok.GAU is made through onC; the others are raw names created with open.
    onC(u"G/ok.GAU"_s);
    // The names hold a stray byte and characters Windows forbids in names.
    for (const QByteArray &name : {QByteArray("bad\xff.GAU"), QByteArray("a:b.GAU"), QByteArray("q?.GAU"),
                                   QByteArray("tab\t.GAU"), QByteArray("pipe|.GAU"), QByteArray("star*.GAU")}) {
        const int fd = ::open((QFile::encodeName(hostC(u"G/"_s)) + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << name.constData();
        ::close(fd);
    }
    // Expected order is plain code-unit order here, since every name starts in lowercase.
    EXPECT_EQ(search(u"C:\\G\\*.GAU"_s, 0),
              (QStringList{u"a:b.GAU"_s, u"bad\uFFFD.GAU"_s, u"ok.GAU"_s,
                           u"pipe|.GAU"_s, u"q?.GAU"_s, u"star*.GAU"_s,
                           u"tab\t.GAU"_s}));
    // A name that merely starts with U+FEFF is a name like any other, kept whole.
    const QString bom = QString(QChar(0xFEFF)) + u"bom.GAU"_s;
    // The name begins with U+FEFF and holds three bytes, checked by the length below.
    onC(u"H/"_s + bom, "abc");
    EXPECT_EQ(search(u"C:\\H\\*.GAU"_s, 0), QStringList{bom});
    EXPECT_EQ(fs.fileLength(u"C:\\H\\"_s + bom), 3);
    // A pattern with no wildcard still matches the colon name without regard to case.
    EXPECT_EQ(search(u"C:\\G\\A:B.gau"_s, 0), QStringList{u"a:b.GAU"_s});
    EXPECT_EQ(fs.fileLength(u"C:\\G\\A:B.gau"_s), 0);
    // The U+FFFD spelling reaches the stray-byte file, since only one host name in G lists that
    // way.
    EXPECT_EQ(fs.fileLength(u"C:\\G\\bad\uFFFD.GAU"_s), 0);
    // Listed as "q?.GAU", yet a '?' in a path to open is not a name character, so the file is
    // missing by name.
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(u"C:\\G\\q?.GAU"_s); }),
              "Cannot get the length of C:\\G\\q?.GAU: No such file or directory");
    // The tab name is listed too but is also missing when opened by name.
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(u"C:\\G\\tab\t.GAU"_s); }),
              "Cannot get the length of C:\\G\\tab\t.GAU: No such file or directory");
}

TEST_F(WinFileSystemTest, DriveThatIsNotReadyFails)
{
    // Drive E: points at a folder this test never creates.
    tree.addDrive(u'e', tree.path(u"no-medium"_s));
    // A second object is built after addDrive so its drive map holds E:; the fixture's fs was made
    // before.
    WinFileSystem withE(DriveMap::fromPrefix(tree.path(u"prefix"_s)));
    // The failure for a pattern names only its folder part, "E:\", not "E:\*.*".
    EXPECT_EQ(failureOf([&] { (void)withE.findFirst(u"E:\\*.*"_s, Directory); }),
              "Cannot list E:\\: Drive not ready");
    EXPECT_EQ(failureOf([&] { (void)withE.attributes(u"E:\\x"_s); }),
              "Cannot read attributes of E:\\x: Drive not ready");
}

// --- the directory search ---------------------------------------------------------------------------

TEST_F(WinFileSystemTest, ListsDotsFirstThenWineOrder)
{
    // Created in a scrambled order so that the listing's order comes from the search and not from
    // creation.
    for (const char *name : {"_x", "B2", "Zulu", "9b", "b", "aB", "Alpha", "#a", "Ébc", "Ab"})
        onC(u"ORDER/"_s + QString::fromUtf8(name));
    // "_x" comes after "Zulu" and "Ab" before "aB": names compare without regard to case with '_'
    // (0x5F) after 'Z' (0x5A), as in upper-cased form, ties keep uppercase first, and the name
    // outside ASCII comes last.
    const QStringList expected = {u"."_s, u".."_s, u"#a"_s,
                                  u"9b"_s, u"Ab"_s, u"aB"_s,
                                  u"Alpha"_s, u"b"_s, u"B2"_s,
                                  u"Zulu"_s, u"_x"_s, QString::fromUtf8("Ébc")};
    EXPECT_EQ(search(u"C:\\ORDER\\*.*"_s, Directory), expected);
    // A pattern ending in a backslash lists like "*.*", and the lowercase folder name still
    // resolves.
    EXPECT_EQ(search(u"c:\\order\\"_s, Directory), expected);
}

struct FilterCase
{
    const char16_t *pattern;
    // Attribute bits that widen the search; 0 admits plain visible files only.
    int filter;
    const char16_t *expected; // names joined by '|'
};

class SearchFilterTest : public WinFileSystemTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(SearchFilterTest, ReturnsWhatTheFilterAdmits)
{
    // One entry of each kind: plain, read-only, dot name, a folder named like a gauge, a name with
    // no extension, a dangling link and a link to a file.
    onC(u"G/plain.GAU"_s);
    ::chmod(QFile::encodeName(onC(u"G/ro.gau"_s)).constData(), 0444);
    onC(u"G/.hidden.GAU"_s);
    onC(u"G/sub.GAU/"_s);
    onC(u"G/README"_s);
    QFile::link(hostC(u"G/nowhere"_s), hostC(u"G/dangling.GAU"_s));
    QFile::link(hostC(u"G/plain.GAU"_s), hostC(u"G/link.GAU"_s));
    const FilterCase &c = GetParam();
    // An empty row means no names; splitting an empty QString would give one empty name instead,
    // hence the isEmpty check.
    const QString expected = QString::fromUtf16(c.expected);
    EXPECT_EQ(search(QString::fromUtf16(c.pattern), c.filter),
              expected.isEmpty() ? QStringList() : expected.split(u'|'));
}

// Rows show that "." and ".." and folders need Directory, that "*.*" matches README with no dot,
// that a link to a file is listed as a file while the dot name and the dangling link are not even
// with Directory, and that a missing folder or a file used as a folder gives an empty search
// rather than a failure, since search would otherwise throw.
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

// findNext with no search returns empty text, and repeats empty text once a search has ended.
TEST_F(WinFileSystemTest, SearchEndsWithEmptyTextAndANewOneAbandonsTheOld)
{
    onC(u"A/one.GAU"_s);
    onC(u"A/two.GAU"_s);
    onC(u"B/three.GAU"_s);
    EXPECT_EQ(fs.findNext(), QString());
    EXPECT_EQ(fs.findFirst(u"C:\\A\\*.GAU"_s, 0), u"one.GAU"_s);
    // This second findFirst abandons the search in A, so the next findNext ends B's listing rather
    // than going on with two.GAU.
    EXPECT_EQ(fs.findFirst(u"C:\\B\\*.GAU"_s, 0), u"three.GAU"_s);
    EXPECT_EQ(fs.findNext(), QString());
    EXPECT_EQ(fs.findNext(), QString());
}

TEST_F(WinFileSystemTest, FolderThatCannotBeReadFails)
{
    onC(u"AIRCRAFT/Cessna/panel.cfg"_s);
    // The hook answers for each operation: a nonzero errno makes that operation fail with its
    // text, 0 lets it go on, and it acts only while the object lives.
    const ScopedFaultHook hook([](FileOp op, const QString &) { return op == FileOp::List ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(u"C:\\AIRCRAFT\\"_s, Directory); }),
              "Cannot list C:\\AIRCRAFT\\: Permission denied");
}

// The seam is asked once per listing, when it starts, even when its first names need no reading.
TEST_F(WinFileSystemTest, AListingAsksTheSeamOnceWhenItStarts)
{
    // b.GAU is created first, yet a.GAU is listed first.
    onC(u"F/b.GAU"_s);
    onC(u"F/a.GAU"_s);
    int lists = 0;
    int error = 0;
    // Counts the List asks and answers with whatever error holds at that moment, since both are
    // captured by reference.
    const ScopedFaultHook hook([&](FileOp op, const QString &) {
        lists += op == FileOp::List ? 1 : 0;
        return op == FileOp::List ? error : 0;
    });
    EXPECT_EQ(search(u"C:\\F\\*.*"_s, Directory),
              QStringList({u"."_s, u".."_s, u"a.GAU"_s, u"b.GAU"_s}));
    // One ask for the whole listing, though four names were read one by one.
    EXPECT_EQ(lists, 1);
    error = EIO;
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(u"C:\\F\\*.*"_s, Directory); }),
              "Cannot list C:\\F\\: Input/output error");
    // A search that failed to start leaves no search behind.
    EXPECT_EQ(fs.findNext(), QString());
    // The failed start asked the seam once more, making two.
    EXPECT_EQ(lists, 2);
}

// A search left at its dot entries, then one that reads its folder to the end.
TEST_F(WinFileSystemTest, ASearchLeftAtItsDotsGivesWayToTheNext)
{
    onC(u"F/sub/x.GAU"_s);
    // This search is left at its first entry.
    EXPECT_EQ(fs.findFirst(u"C:\\F\\*.*"_s, Directory), u"."_s);
    // SUB is found without regard to case, and this search replaces the one in F.
    EXPECT_EQ(fs.findFirst(u"C:\\F\\SUB\\*.*"_s, Directory), u"."_s);
    EXPECT_EQ(fs.findNext(), u".."_s);
    EXPECT_EQ(fs.findNext(), u"x.GAU"_s);
    EXPECT_EQ(fs.findNext(), QString());
}

TEST_F(WinFileSystemTest, ListsAHundredThousandEntries)
{
    const QByteArray folder = QFile::encodeName(onC(u"BIG/"_s));
    for (int i = 0; i < 100000; ++i) {
        // Six-digit zero padding makes name order match number order: 99999 becomes "g099999.GAU",
        // the last name.
        const QByteArray name = folder + "/g" + QByteArray::number(i).rightJustified(6, '0') + ".GAU";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QStringList names = search(u"C:\\BIG\\*.GAU"_s, 0);
    ASSERT_EQ(names.size(), 100000);
    EXPECT_EQ(names.front(), u"g000000.GAU"_s);
    EXPECT_EQ(names.back(), u"g099999.GAU"_s);
}

// --- attributes -------------------------------------------------------------------------------------

TEST_F(WinFileSystemTest, AttributesOfFoldersAndFiles)
{
    onC(u"F/"_s);
    onC(u"F/file.GAU"_s);
    // A folder's word is Directory alone, with no Archive bit.
    EXPECT_EQ(fs.attributes(u"C:\\F"_s), Directory);
    EXPECT_EQ(fs.attributes(u"c:\\f\\FILE.gau"_s), Archive);
    // attributes fails for a missing entry instead of returning a word.
    EXPECT_EQ(failureOf([&] { (void)fs.attributes(u"C:\\F\\none"_s); }),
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

// ReadOnly comes only when no write bit is set for owner, group or others.
TEST_P(WriteBitsTest, ReadOnlyOnlyWithoutAnyWriteBit)
{
    ::chmod(QFile::encodeName(onC(u"f.GAU"_s)).constData(), GetParam().mode);
    EXPECT_EQ(fs.attributes(u"C:\\f.GAU"_s), GetParam().expected);
}

// 0464 has a group write bit and 0442 an others write bit, so both stay writable; 0400 and 0000
// have none and read as read-only.
INSTANTIATE_TEST_SUITE_P(Table, WriteBitsTest, ::testing::Values(
    ModeCase{0644, Archive}, ModeCase{0444, Archive | ReadOnly}, ModeCase{0400, Archive | ReadOnly},
    ModeCase{0000, Archive | ReadOnly}, ModeCase{0464, Archive}, ModeCase{0442, Archive}));

TEST_F(WinFileSystemTest, DotNameIsHiddenWithoutStoredAttributes)
{
    // No stored attribute is set on either entry; the leading dot alone hides them.
    onC(u".secret.GAU"_s);
    onC(u".dotfolder/"_s);
    EXPECT_EQ(fs.attributes(u"C:\\.secret.GAU"_s), Archive | Hidden);
    EXPECT_EQ(fs.attributes(u"C:\\.dotfolder"_s), Directory | Hidden);
}

struct DosAttribCase
{
    const char16_t *name;
    // The text stored under user.DOSATTRIB, written byte for byte.
    const char *stored;
    int expected;
};

class DosAttribTest : public WinFileSystemTest, public ::testing::WithParamInterface<DosAttribCase>
{
};

// When the word holds Hidden or System, the file stays out of a search even with Directory, and it
// is the only .GAU file this test makes on C:\.
TEST_P(DosAttribTest, StoredHiddenAndSystemWin)
{
    const DosAttribCase &c = GetParam();
    setDosAttrib(onC(QString::fromUtf16(c.name)), c.stored);
    EXPECT_EQ(fs.attributes(u"C:\\"_s + QString::fromUtf16(c.name)), c.expected);
    if (c.expected & (Hidden | System)) {
        EXPECT_EQ(fs.findFirst(u"C:\\*.GAU"_s, Directory), QString());
    }
}

// Only the hidden (0x2) and system (0x4) bits are taken from the stored text: 0x26 gives Hidden
// and System, 0x1 gives nothing, and Archive is reported regardless.
INSTANTIATE_TEST_SUITE_P(Table, DosAttribTest, ::testing::Values(
    DosAttribCase{u"h.GAU", "0x2", Archive | Hidden},
    DosAttribCase{u"s.GAU", "0x4", Archive | System},
    DosAttribCase{u"hs.GAU", "0x26", Archive | Hidden | System},
    DosAttribCase{u"ro.GAU", "0x1", Archive},          // only hidden and system are taken from it
    DosAttribCase{u".dot0.GAU", "0x0", Archive | Hidden},  // a dot name is hidden whatever is stored,
    DosAttribCase{u".dot4.GAU", "0x4", Archive | System | Hidden})); // as Wine's attrib shows it

// Where a sandbox refuses the call that reads the stored word relative to its folder, the word is
// read by path. Where every way is refused, a listing and the attribute word fail rather than take
// the word for none; the directory list leaves out the folders it cannot tell are visible.
struct RefusedReadCase
{
    const char *name;
    // The errno the refused calls return.
    int error;
    // True refuses the path-based read as well as the one relative to the folder.
    bool everyWay;
    const char *outcome; // the listing; the word of Hidden.GAU; the subfolders of C:\, each or its failure
};

// Prints the row's name instead of its bytes in failure output.
void PrintTo(const RefusedReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedStoredWordTest : public WinFileSystemTest, public ::testing::WithParamInterface<RefusedReadCase>
{
};

TEST_P(RefusedStoredWordTest, IsReadAnotherWayOrFails)
{
    // Hidden.GAU is stored hidden; Plain.GAU has no stored word.
    setDosAttrib(onC(u"G/Hidden.GAU"_s), "0x2"); // skips where nothing can be stored
    onC(u"G/Plain.GAU"_s);
    const RefusedReadCase &c = GetParam();
    // The calls to refuse, as numbers given by Seccomp.h; the relative read is refused in every
    // row.
    std::vector<long> refused{getxattratCall()};
    if (c.everyWay)
        refused.push_back(getxattrCall());
    // The lambda runs with those calls refused with c.error, and the string it builds is compared
    // with the row.
    const std::string outcome = runWithCallsRefused(refused, c.error, [&] {
        std::string listing;
        std::string word;
        std::string folders;
        // Each of the three operations gives either its value or its failure text, so a failure in
        // one does not hide the others.
        const std::string listingFailure = failureOf([&] { listing = text(search(u"C:\\G\\*.GAU"_s, 0).join(u'|')); });
        const std::string wordFailure = failureOf([&] { word = std::to_string(fs.attributes(u"C:\\G\\Hidden.GAU"_s)); });
        const std::string foldersFailure = failureOf([&] { folders = text(fs.subfolders(u"C:\\"_s).join(u'|')); });
        const auto either = [](const std::string &value, const std::string &failure) {
            return failure == "no failure" ? value : failure;
        };
        // Listing, word and subfolders are joined with " ; ".
        return either(listing, listingFailure) + " ; " + either(word, wordFailure) + " ; "
               + either(folders, foldersFailure);
    });
    EXPECT_EQ(outcome, c.outcome);
}

// With only the relative read refused, the word 34 (Archive 32 plus Hidden 2) is still read and
// Hidden.GAU stays out of the listing. Refused every way, the listing and attributes fail, and
// subfolders gives an empty list without failing. ENODATA gives 32 and lists both files.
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

// A link takes the kind and mode of its target, and a dangling one reads as System.
TEST_F(WinFileSystemTest, LinksAreFollowedAndDanglingOnesAreSystem)
{
    onC(u"real/"_s);
    ::chmod(QFile::encodeName(onC(u"ro.GAU"_s)).constData(), 0444);
    QFile::link(hostC(u"real"_s), hostC(u"toFolder"_s));
    QFile::link(hostC(u"ro.GAU"_s), hostC(u"toFile.GAU"_s));
    QFile::link(hostC(u"gone"_s), hostC(u"dangling.GAU"_s));
    // A link to a folder reads as Directory.
    EXPECT_EQ(fs.attributes(u"C:\\toFolder"_s), Directory);
    // The link shows its target's read-only mode.
    EXPECT_EQ(fs.attributes(u"C:\\toFile.GAU"_s), Archive | ReadOnly);
    // A dangling link has no target to read, yet reads as Archive and System instead of failing.
    EXPECT_EQ(fs.attributes(u"C:\\dangling.GAU"_s), Archive | System);
}

// Attributes read while a listing is in progress answer as they would without it.
TEST_F(WinFileSystemTest, AttributesDuringAListingAreThoseOfTheEntries)
{
    onC(u"F/sub/"_s);
    ::chmod(QFile::encodeName(onC(u"F/ro.GAU"_s)).constData(), 0444);
    onC(u"F/rw.GAU"_s);
    QFile::link(hostC(u"F/ro.GAU"_s), hostC(u"F/link.GAU"_s));
    QStringList words;
    // The lowercase folder name resolves, and each attributes call between findNext calls leaves
    // the search going on.
    for (QString name = fs.findFirst(u"C:\\f\\"_s, Directory); !name.isEmpty(); name = fs.findNext())
        words.append(name + u'=' + QString::number(fs.attributes(u"C:\\F\\"_s + name)));
    // 16 is Directory, 33 is Archive plus ReadOnly (the link follows ro.GAU), and 32 is Archive
    // alone.
    EXPECT_EQ(words, QStringList({u".=16"_s, u"..=16"_s, u"link.GAU=33"_s,
                                  u"ro.GAU=33"_s, u"rw.GAU=32"_s,
                                  u"sub=16"_s}));
}

struct ChangeAfterListingCase
{
    const char *label;
    // Runs against the same object whose search is under way.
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
    // Only checks that stored attributes work here; the probe file is not used again.
    setDosAttrib(onC(u"probe"_s), "0x0"); // skips where nothing can be stored
    onC(u"F/a.GAU"_s);
    onC(u"F/b.GAU"_s);
    onC(u"F/c.GAU"_s);
    // The search is started and a.GAU read once before the change, so the second read comes after
    // both.
    ASSERT_EQ(fs.findFirst(u"C:\\F\\*.GAU"_s, 0), u"a.GAU"_s);
    ASSERT_EQ(fs.attributes(u"C:\\F\\a.GAU"_s), Archive);
    GetParam().change(fs);
    std::string word;
    // Caught inline rather than through failureOf, since the word is wanted when there is no
    // failure.
    try {
        word = std::to_string(fs.attributes(u"C:\\F\\a.GAU"_s));
    } catch (const PlatformError &error) {
        word = text(error.message());
    }
    EXPECT_EQ(word, GetParam().expected);
    EXPECT_EQ(fs.findNext(), u"b.GAU"_s); // the search itself goes on
}

// Setting Hidden alone still reads back with Archive: 32 plus 2 is 34, and 32 plus 4 is 36.
INSTANTIATE_TEST_SUITE_P(Table, ChangeAfterListingTest, ::testing::Values(
    ChangeAfterListingCase{"hidden", [](WinFileSystem &fs) { fs.setAttributes(u"C:\\F\\a.GAU"_s, Hidden); },
                           "34"},
    ChangeAfterListingCase{"system", [](WinFileSystem &fs) { fs.setAttributes(u"C:\\F\\a.GAU"_s, System); },
                           "36"},
    ChangeAfterListingCase{"deleted", [](WinFileSystem &fs) { fs.deleteFile(u"C:\\F\\a.GAU"_s); },
                           "Cannot read attributes of C:\\F\\a.GAU: No such file or directory"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- length and text --------------------------------------------------------------------------------

TEST_F(WinFileSystemTest, FileLengthIsSixtyFourBit)
{
    onC(u"G/Clock.GAU"_s, QByteArray(1234, 'x'));
    const QString big = onC(u"G/Huge.GAU"_s);
    // 5LL << 30 is 5368709120 bytes, beyond 32-bit range; truncate sets that length without
    // writing the bytes.
    ASSERT_EQ(::truncate(QFile::encodeName(big).constData(), 5LL << 30), 0);
    EXPECT_EQ(fs.fileLength(u"C:\\G\\clock.gau"_s), 1234);
    EXPECT_EQ(fs.fileLength(u"C:\\G\\Huge.GAU"_s), 5LL << 30);
    // A folder has no length and fails with "Is a directory".
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(u"C:\\G"_s); }),
              "Cannot get the length of C:\\G: Is a directory");
}

TEST_F(WinFileSystemTest, OpenTextFindsTheFileWithoutRegardToCase)
{
    // The line ends in CRLF, and readLine hands it back without either character.
    onC(u"AIRCRAFT/C172/PANEL.CFG"_s, "gauge00=Compass, 1, 1\r\n");
    // Two path parts differ in case from the stored names.
    platform::TextFileReader reader = fs.openText(u"C:\\AIRCRAFT\\c172\\panel.cfg"_s);
    ASSERT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), u"gauge00=Compass, 1, 1"_s);
    EXPECT_EQ(failureOf([&] { (void)fs.openText(u"C:\\AIRCRAFT\\none.cfg"_s); }),
              "Cannot open C:\\AIRCRAFT\\none.cfg: No such file or directory");
}

// --- folders for the drive and directory lists ------------------------------------------------------

TEST_F(WinFileSystemTest, CanonicalFolderSpellsNamesAsStored)
{
    onC(u"FS98/GAUGES/Clock.GAU"_s);
    // The drive letter and each name come back as stored, with no trailing backslash.
    EXPECT_EQ(fs.canonicalFolder(u"c:\\fs98\\gauges"_s), u"C:\\FS98\\GAUGES"_s);
    EXPECT_EQ(fs.canonicalFolder(u"c:\\fs98\\gauges\\"_s), u"C:\\FS98\\GAUGES"_s);
    // '..' is resolved, and the drive root alone keeps its backslash.
    EXPECT_EQ(fs.canonicalFolder(u"C:\\FS98\\.."_s), u"C:\\"_s);
    EXPECT_EQ(fs.canonicalFolder(u"c:\\"_s), u"C:\\"_s);
    // hostPath also resolves folders, not only files.
    EXPECT_EQ(QFile::decodeName(fs.hostPath(u"C:\\fs98"_s, u"open"_s)), hostC(u"FS98"_s));
    EXPECT_EQ(failureOf([&] { (void)fs.canonicalFolder(u"C:\\none"_s); }),
              "Cannot open C:\\none: No such file or directory");
    // A file is refused as a folder.
    EXPECT_EQ(failureOf([&] { (void)fs.canonicalFolder(u"C:\\FS98\\GAUGES\\Clock.GAU"_s); }),
              "Cannot open C:\\FS98\\GAUGES\\Clock.GAU: Not a directory");
    // A List fault makes canonicalFolder fail with the "open" verb.
    const ScopedFaultHook hook([](FileOp op, const QString &) { return op == FileOp::List ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { (void)fs.canonicalFolder(u"C:\\FS98"_s); }),
              "Cannot open C:\\FS98: Permission denied");
}

// Hidden folders, plain files and dangling links are left out; a link to a folder counts, and the
// sort ignores case, putting "b" before "c" and "Linked".
TEST_F(WinFileSystemTest, SubfoldersAreTheVisibleFoldersSortedWithoutRegardToCase)
{
    for (const char *name : {"b/", "A/", "c/", ".hidden/", "d.GAU", "real/"})
        onC(u"P/"_s + QLatin1StringView(name));
    QFile::link(hostC(u"P/real"_s), hostC(u"P/Linked"_s));
    QFile::link(hostC(u"P/gone"_s), hostC(u"P/dangling"_s));
    const QStringList expected = {u"A"_s, u"b"_s, u"c"_s,
                                  u"Linked"_s, u"real"_s};
    EXPECT_EQ(fs.subfolders(u"c:\\p"_s), expected);
    // The drive root lists its one folder P.
    EXPECT_EQ(fs.subfolders(u"C:\\"_s), QStringList{u"P"_s});
    EXPECT_EQ(failureOf([&] { (void)fs.subfolders(u"C:\\P\\d.GAU"_s); }),
              "Cannot list C:\\P\\d.GAU: Not a directory");
}

// --- copy -----------------------------------------------------------------------------------------------

class CopyTest : public WinFileSystemTest
{
protected:
    CopyTest()
    {
        // Every copy test starts with this source in G and an empty Backup folder.
        onC(u"G/Clock.gau"_s, source);
        onC(u"Backup/"_s);
    }

    // Everything in the backup folder, dot names (a left-over temporary file) included.
    [[nodiscard]] QStringList backupEntries() const
    {
        // Hidden and System are included so that a dot-named leftover shows; "." and ".." are not.
        return QDir(hostC(u"Backup"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                               | QDir::NoDotAndDotDot);
    }

    // 200 * 1024 + 7 = 204807 bytes.
    const QByteArray source = QByteArray(200 * 1024 + 7, 'g');
    const QString from = u"C:\\G\\Clock.gau"_s;
    const QString to = u"C:\\Backup\\Clock.GAU"_s;
};

TEST_F(CopyTest, CopiesTheBytesUnderTheNewNameAndLeavesTheSource)
{
    // The source is named in another case than stored; the copy takes the case given in the
    // destination path.
    fs.copyFile(u"c:\\g\\CLOCK.GAU"_s, to);
    EXPECT_EQ(tree.read(u"prefix/drive_c/Backup/Clock.GAU"_s), source);
    EXPECT_EQ(tree.read(u"prefix/drive_c/G/Clock.gau"_s), source);
    EXPECT_EQ(backupEntries(), QStringList{u"Clock.GAU"_s});
}

TEST_F(CopyTest, NeverReplacesAFileOfTheSameNameInAnyCase)
{
    onC(u"Backup/CLOCK.gau"_s, "older backup");
    // The existing CLOCK.gau blocks Clock.GAU, since names match without regard to case.
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), "Cannot copy C:\\Backup\\Clock.GAU: File exists");
    // Copying onto the source's own name in another case fails the same way.
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, u"C:\\G\\CLOCK.GAU"_s); }),
              "Cannot copy C:\\G\\CLOCK.GAU: File exists");
    EXPECT_EQ(tree.read(u"prefix/drive_c/Backup/CLOCK.gau"_s), "older backup");
    EXPECT_EQ(tree.read(u"prefix/drive_c/G/Clock.gau"_s), source);
    EXPECT_EQ(backupEntries(), QStringList{u"CLOCK.gau"_s});
}

// Per the seam order noted at the fault table, the first CopyWrite ask comes before the
// destination is opened and the second before the first write, so the file appears while the copy
// is under way.
TEST_F(CopyTest, AFileThatAppearsDuringTheCopyIsNotReplaced)
{
    int writes = 0;
    const ScopedFaultHook hook([&](FileOp op, const QString &) {
        if (op == FileOp::CopyWrite && ++writes == 2)
            tree.writeFile(u"prefix/drive_c/Backup/Clock.GAU"_s, "written meanwhile");
        return 0;
    });
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), "Cannot copy C:\\Backup\\Clock.GAU: File exists");
    EXPECT_EQ(tree.read(u"prefix/drive_c/Backup/Clock.GAU"_s), "written meanwhile");
    // The file written meanwhile remains, and no temporary file is left beside it.
    EXPECT_EQ(backupEntries(), QStringList{u"Clock.GAU"_s});
}

TEST_F(CopyTest, MissingEndsAreNamedInTheFailure)
{
    // The failure names the end that is missing: the source here, the destination folder next.
    EXPECT_EQ(failureOf([&] { fs.copyFile(u"C:\\G\\None.GAU"_s, to); }),
              "Cannot copy C:\\G\\None.GAU: No such file or directory");
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, u"C:\\NoFolder\\Clock.GAU"_s); }),
              "Cannot copy C:\\NoFolder\\Clock.GAU: No such file or directory");
    EXPECT_EQ(failureOf([&] { fs.copyFile(u"C:\\G"_s, to); }), "Cannot copy C:\\G: Is a directory");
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
    // Only the c.call-th ask for c.op fails; every other ask lets the copy go on.
    const ScopedFaultHook hook([&](FileOp op, const QString &) { return op == c.op && ++calls == c.call ? c.error : 0; });
    EXPECT_EQ(failureOf([&] { fs.copyFile(from, to); }), c.message);
    // Neither a finished copy nor a temporary file may remain.
    EXPECT_TRUE(backupEntries().isEmpty()) << text(backupEntries().join(u' '));
    EXPECT_EQ(tree.read(u"prefix/drive_c/G/Clock.gau"_s), source);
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
    QByteArray source; // the host name in C:\G
    // Stem sets the extension to ".GAU"; Source keeps the source bytes whole.
    WinFileSystem::CopyName naming;
    QByteArray copy;   // the copy's host name in C:\Backup
    // The copy's name as a listing shows it, U+FFFD in place of stray bytes.
    QString shown;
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
    // addRaw makes the source under its exact bytes.
    tree.addRaw("prefix/drive_c/G/" + c.source, "gauge bytes");
    onC(u"Backup/"_s);
    QStringList written;
    // Records the path given with each CopyWrite ask; the first is the destination as shown.
    const ScopedFaultHook hook([&](FileOp op, const QString &path) {
        if (op == FileOp::CopyWrite)
            written.append(path);
        return 0;
    });
    // "*" finds the one file in G, and foundFile takes it with its host bytes.
    ASSERT_FALSE(fs.findFirst(u"C:\\G\\*"_s, 0).isEmpty());
    const platform::ListedFile file = fs.foundFile();
    // The shown name can be known before copying.
    EXPECT_EQ(WinFileSystem::copyShownName(file, c.naming), c.shown);
    fs.copyInto(file, u"C:\\Backup"_s, c.naming);
    // The copy has the expected bytes, and the source keeps its own.
    EXPECT_EQ(fixtures::hostNamesIn(hostC(u"Backup"_s)), QList<QByteArray>{c.copy});
    EXPECT_EQ(fixtures::hostNamesIn(hostC(u"G"_s)), QList<QByteArray>{c.source});
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.first(), u"C:\\Backup\\"_s + c.shown);
    // The copy is the name a listing of the folder now shows, and holds the bytes.
    EXPECT_EQ(search(u"C:\\Backup\\*"_s, 0), QStringList{c.shown});
    EXPECT_EQ(fixtures::readHost(QFile::encodeName(hostC(u"Backup/"_s)) + c.copy), "gauge bytes");
}

using Naming = WinFileSystem::CopyName;

// Stem turns ".gau" into ".GAU", only after the last dot, and appends ".GAU" to a name with no
// dot.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyNameTest,
    ::testing::Values(
        CopyNameCase{"Plain", "Clock.gau", Naming::Stem, "Clock.GAU", u"Clock.GAU"_s},
        CopyNameCase{"PlainAsItIs", "Clock.gau", Naming::Source, "Clock.gau", u"Clock.gau"_s},
        CopyNameCase{"StrayByte", "Lat\xE9.gau", Naming::Stem, "Lat\xE9.GAU", u"Lat\uFFFD.GAU"_s},
        CopyNameCase{"StrayByteAsItIs", "Lat\xE9.GAU", Naming::Source, "Lat\xE9.GAU", u"Lat\uFFFD.GAU"_s},
        CopyNameCase{"CutSequence", "Cut\xE2\x82.gau", Naming::Stem, "Cut\xE2\x82.GAU", u"Cut\uFFFD.GAU"_s},
        CopyNameCase{"CutSequenceAsItIs", "Cut\xE2\x82.GAU", Naming::Source, "Cut\xE2\x82.GAU", u"Cut\uFFFD.GAU"_s},
        CopyNameCase{"DotsInTheStem", "a.b\xE9.gau", Naming::Stem, "a.b\xE9.GAU", u"a.b\uFFFD.GAU"_s},
        CopyNameCase{"NoExtension", "Bare\xFF", Naming::Stem, "Bare\xFF.GAU", u"Bare\uFFFD.GAU"_s}),
    [](const ::testing::TestParamInfo<CopyNameCase> &info) { return std::string(info.param.name); });

// Taken goes by what a listing shows: other bytes that list alike take the name too.
TEST_F(WinFileSystemTest, CopyIntoNeverTakesANameListedAlike)
{
    // These two host names differ, yet the failure text shows both list as the same name with
    // U+FFFD.
    tree.addRaw("prefix/drive_c/G/Lat\xE9.gau", "new");
    tree.addRaw("prefix/drive_c/Backup/LAT\xE8.GAU", "older");
    ASSERT_FALSE(fs.findFirst(u"C:\\G\\*"_s, 0).isEmpty());
    const platform::ListedFile file = fs.foundFile();
    // The trailing backslash on the folder is accepted; the failure names the would-be copy.
    EXPECT_EQ(failureOf([&] { fs.copyInto(file, u"C:\\Backup\\"_s, WinFileSystem::CopyName::Stem); }),
              text(u"Cannot copy C:\\Backup\\Lat\uFFFD.GAU: File exists"_s));
    // A missing folder is named with the shown copy name too.
    EXPECT_EQ(failureOf([&] { fs.copyInto(file, u"C:\\None"_s, WinFileSystem::CopyName::Stem); }),
              text(u"Cannot copy C:\\None\\Lat\uFFFD.GAU: No such file or directory"_s));
    // The older backup is untouched.
    EXPECT_EQ(fixtures::hostNamesIn(hostC(u"Backup"_s)), QList<QByteArray>{"LAT\xE8.GAU"});
}

// Every name a folder holds, whatever it names, where a listing leaves out all but files and folders.
TEST_F(WinFileSystemTest, AllNamesHoldsEveryKindOfEntry)
{
    onC(u"G/Plain.GAU"_s);
    onC(u"G/Folder.GAU/"_s);
    onC(u"G/.Dot.GAU"_s);
    QFile::link(hostC(u"G/gone"_s), hostC(u"G/Dangling.GAU"_s));
    // A link to /dev/null, a character device.
    QFile::link(u"/dev/null"_s, hostC(u"G/Device.GAU"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(hostC(u"G/Pipe.GAU"_s)).constData(), 0644), 0);
    // S_IFSOCK makes a socket node without any listening socket.
    ASSERT_EQ(::mknod(QFile::encodeName(hostC(u"G/Socket.GAU"_s)).constData(), S_IFSOCK | 0644, 0), 0);
    tree.addRaw("prefix/drive_c/G/Odd\xE9.GAU");
    // allNames is sorted and holds every kind; the search below keeps only the dot file, the
    // folder and the two plain files, even with Hidden and System.
    EXPECT_EQ(fs.allNames(u"C:\\G"_s),
              (QStringList{u".Dot.GAU"_s, u"Dangling.GAU"_s, u"Device.GAU"_s, u"Folder.GAU"_s, u"Odd\uFFFD.GAU"_s,
                           u"Pipe.GAU"_s, u"Plain.GAU"_s, u"Socket.GAU"_s}));
    EXPECT_EQ(search(u"C:\\G\\*"_s, Directory | Hidden | System),
              (QStringList{u"."_s, u".."_s, u".Dot.GAU"_s, u"Folder.GAU"_s, u"Odd\uFFFD.GAU"_s, u"Plain.GAU"_s}));
    // A missing folder fails here, unlike an empty search.
    EXPECT_EQ(failureOf([&] { (void)fs.allNames(u"C:\\None"_s); }), "Cannot list C:\\None: No such file or directory");
}

// --- a copy under a temporary name, ended by a signal --------------------------------------------

struct SignalCase
{
    // Signal number.
    int signal;
    // Printed name and test suffix.
    std::string name;
};

void PrintTo(const SignalCase &c, std::ostream *out)
{
    *out << c.name;
}

// Every catchable signal whose default action ends the process, real-time ones included.
std::vector<SignalCase> endingSignals()
{
    // SIGKILL and SIGSTOP cannot be caught, and signals whose default is to ignore or continue are
    // not listed.
    std::vector<SignalCase> cases{
        {SIGHUP, "HUP"},   {SIGINT, "INT"},     {SIGQUIT, "QUIT"},     {SIGILL, "ILL"},   {SIGTRAP, "TRAP"},
        {SIGABRT, "ABRT"}, {SIGBUS, "BUS"},     {SIGFPE, "FPE"},       {SIGUSR1, "USR1"}, {SIGSEGV, "SEGV"},
        {SIGUSR2, "USR2"}, {SIGPIPE, "PIPE"},   {SIGALRM, "ALRM"},     {SIGTERM, "TERM"}, {SIGSTKFLT, "STKFLT"},
        {SIGXCPU, "XCPU"}, {SIGXFSZ, "XFSZ"},   {SIGVTALRM, "VTALRM"}, {SIGPROF, "PROF"}, {SIGIO, "IO"},
        {SIGPWR, "PWR"},   {SIGSYS, "SYS"}};
    // Real-time numbers are taken at run time.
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
        // A temporary file is told apart by its name prefix.
        return !backupEntries().filter(QRegularExpression(u"^\\.dialtrim-copy-"_s)).isEmpty();
    }

    // Copies in a child process, where the file system has no unnamed files, with the signal under
    // `disposition` and raised while the temporary file exists. Returns the child's wait status;
    // it exits 0 when the copy went through and the signal's disposition is as it was.
    int copyRaisingInChild(sighandler_t disposition)
    {
        // The parent only waits and returns the child's status; -1 stays if waitpid fails.
        const int signal = GetParam().signal;
        const pid_t child = ::fork();
        if (child != 0) {
            int status = -1;
            ::waitpid(child, &status, 0);
            return status;
        }
        // No core files for signals whose default action dumps core.
        const rlimit noCoreFile{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCoreFile);
        ::signal(signal, disposition);
        bool raised = false;
        // CopyUnnamed is refused so the copy goes through a named temporary file, which can then
        // be seen in Backup.
        const ScopedFaultHook hook([&](FileOp op, const QString &) {
            if (op == FileOp::CopyUnnamed)
                return EOPNOTSUPP;
            // The signal is raised once, at the first write ask after the temporary file appears.
            if (op == FileOp::CopyWrite && !raised && temporaryExists()) {
                raised = true;
                ::raise(signal);
            }
            return 0;
        });
        // _exit ends the child without running the parent's test teardown. 2 means the copy
        // failed, 3 that no signal was raised, and 0 or 4 whether signal(SIG_DFL) returned the
        // disposition set before the copy.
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
    // The child must die by the same signal, with the temporary file already gone.
    const int status = copyRaisingInChild(SIG_DFL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << "wait status " << status;
    EXPECT_TRUE(backupEntries().isEmpty()) << text(backupEntries().join(u' '));
    EXPECT_EQ(tree.read(u"prefix/drive_c/G/Clock.gau"_s), source);
}

// An ignored signal ends nothing, with or without a copy under way.
TEST_P(CopySignalTest, AnIgnoredSignalStaysIgnored)
{
    // An ignored signal lets the copy finish and exit 0.
    const int status = copyRaisingInChild(SIG_IGN);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(backupEntries(), QStringList{u"Clock.GAU"_s});
    EXPECT_EQ(tree.read(u"prefix/drive_c/Backup/Clock.GAU"_s), source);
}

// Test names come from the signal names.
INSTANTIATE_TEST_SUITE_P(Table, CopySignalTest, ::testing::ValuesIn(endingSignals()),
                         [](const auto &info) { return info.param.name; });

// Once a copy is through, every signal's disposition and the signal mask are what they were.
TEST_F(CopyTest, SignalDispositionsAndMaskComeBackAsTheyWere)
{
    // USR1 gets its own handler, HUP is ignored and USR2 blocked, so the check compares against
    // states other than the defaults.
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
        // Every signal number from 1 below NSIG is read, each as handler and flags.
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
        // The hook lives only for the copy, so the checks below run without it.
        const ScopedFaultHook hook([](FileOp op, const QString &) { return op == FileOp::CopyUnnamed ? EOPNOTSUPP : 0; });
        fs.copyFile(from, to);
    }
    EXPECT_EQ(dispositions(), dispositionsBefore);
    EXPECT_EQ(mask(), membersBefore);
    EXPECT_EQ(backupEntries(), QStringList{u"Clock.GAU"_s});

    ::sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
    ::sigaction(SIGHUP, &ignoreBefore, nullptr);
    ::sigaction(SIGUSR1, &ownBefore, nullptr);
}

// --- delete and set attributes ----------------------------------------------------------------------

TEST_F(WinFileSystemTest, DeleteRemovesOneFile)
{
    onC(u"FS98/GAUGES/Clock.GAU"_s);
    onC(u"FS98/GAUGES/Compass.GAU"_s);
    // Found without regard to case.
    fs.deleteFile(u"c:\\fs98\\gauges\\clock.gau"_s);
    EXPECT_FALSE(tree.exists(u"prefix/drive_c/FS98/GAUGES/Clock.GAU"_s));
    EXPECT_TRUE(tree.exists(u"prefix/drive_c/FS98/GAUGES/Compass.GAU"_s));
    // The second delete fails, as the file is gone.
    EXPECT_EQ(failureOf([&] { fs.deleteFile(u"C:\\FS98\\GAUGES\\Clock.GAU"_s); }),
              "Cannot delete C:\\FS98\\GAUGES\\Clock.GAU: No such file or directory");
}

TEST_F(WinFileSystemTest, DeleteRemovesALinkNeverItsTarget)
{
    onC(u"G/Target.GAU"_s, "keep");
    QFile::link(hostC(u"G/Target.GAU"_s), hostC(u"G/Link.GAU"_s));
    QFile::link(hostC(u"G/gone"_s), hostC(u"G/Dangling.GAU"_s));
    // A link goes and its target stays; a dangling link is removed too.
    fs.deleteFile(u"C:\\G\\Link.GAU"_s);
    fs.deleteFile(u"C:\\G\\Dangling.GAU"_s);
    EXPECT_EQ(QDir(hostC(u"G"_s)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{u"Target.GAU"_s});
    EXPECT_EQ(tree.read(u"prefix/drive_c/G/Target.GAU"_s), "keep");
}

TEST_F(WinFileSystemTest, DeleteRefusesFoldersAndReadOnlyFiles)
{
    onC(u"G/sub/"_s);
    ::chmod(QFile::encodeName(onC(u"G/ro.GAU"_s)).constData(), 0444);
    // A folder is never deleted as a file.
    EXPECT_EQ(failureOf([&] { fs.deleteFile(u"C:\\G\\sub"_s); }), "Cannot delete C:\\G\\sub: Is a directory");
    // On Linux a 0444 file in a writable folder could be unlinked, so this refusal comes from the
    // ReadOnly attribute.
    EXPECT_EQ(failureOf([&] { fs.deleteFile(u"C:\\G\\ro.GAU"_s); }),
              "Cannot delete C:\\G\\ro.GAU: Permission denied");
    EXPECT_TRUE(tree.exists(u"prefix/drive_c/G/sub"_s));
    ASSERT_TRUE(tree.exists(u"prefix/drive_c/G/ro.GAU"_s));
    // Clearing the attributes lifts read-only, after which the delete succeeds.
    fs.setAttributes(u"C:\\G\\ro.GAU"_s, 0);
    fs.deleteFile(u"C:\\G\\ro.GAU"_s);
    EXPECT_FALSE(tree.exists(u"prefix/drive_c/G/ro.GAU"_s));
}

TEST_F(WinFileSystemTest, DeleteThatTheSystemRefusesLeavesTheFile)
{
    onC(u"FS98/GAUGES/Clock.GAU"_s);
    // Only Delete asks fail; the lookup before it still succeeds.
    const ScopedFaultHook hook([](FileOp op, const QString &) { return op == FileOp::Delete ? EACCES : 0; });
    EXPECT_EQ(failureOf([&] { fs.deleteFile(u"C:\\FS98\\GAUGES\\Clock.GAU"_s); }),
              "Cannot delete C:\\FS98\\GAUGES\\Clock.GAU: Permission denied");
    EXPECT_TRUE(tree.exists(u"prefix/drive_c/FS98/GAUGES/Clock.GAU"_s));
}

// Three names of one file, each measured in one run. Removing the first changes the file (its link
// count and change time), but that change is this program's own: the second name still goes. Any
// other change meanwhile stops it.
struct OtherNameCase
{
    const char *name;
    // Runs after the first name is deleted.
    std::function<void(const QByteArray &hostFile)> meanwhile; // given the file's third name
    const char *outcome;
};

void PrintTo(const OtherNameCase &c, std::ostream *out)
{
    *out << c.name;
}

class OtherNameTest : public WinFileSystemTest, public ::testing::WithParamInterface<OtherNameCase>
{
};

TEST_P(OtherNameTest, RemovingANameIsNoChangeToTheOthers)
{
    // Three hard links to one six-byte file, "shared".
    const QByteArray first = QFile::encodeName(onC(u"G/A.GAU"_s, "shared"));
    ASSERT_EQ(::link(first.constData(), QFile::encodeName(hostC(u"G/B.GAU"_s)).constData()), 0);
    const QByteArray third = QFile::encodeName(hostC(u"G/C.GAU"_s));
    ASSERT_EQ(::link(first.constData(), third.constData()), 0);
    // Every call below runs inside this scope.
    const WinFileSystem::RunScope run(fs);
    std::vector<platform::ListedFile> files;
    for (QString name = fs.findFirst(u"C:\\G\\*.GAU"_s, 0); !name.isEmpty(); name = fs.findNext())
        files.push_back(fs.foundFile());
    // size() is unsigned, hence 3u.
    ASSERT_EQ(files.size(), 3u);
    for (const platform::ListedFile &file : files)
        EXPECT_EQ(fs.fileLength(file), 6);
    // The first delete changes the link count and change time of the file behind B.GAU.
    fs.deleteFile(files[0]);
    GetParam().meanwhile(third);
    EXPECT_EQ(failureOf([&] { fs.deleteFile(files[1]); }), GetParam().outcome);
}

// Rewritten appends one byte. NameGivenToAnotherFile puts a different file with the same six bytes
// under B.GAU, so the change is caught although length and content match.
INSTANTIATE_TEST_SUITE_P(Table, OtherNameTest, ::testing::Values(
    OtherNameCase{"NothingElse", [](const QByteArray &) {}, "no failure"},
    OtherNameCase{"Rewritten",
                  [](const QByteArray &file) {
                      const int fd = ::open(file.constData(), O_WRONLY | O_APPEND);
                      ASSERT_EQ(::write(fd, "+", 1), 1);
                      ::close(fd);
                  },
                  "Cannot delete C:\\G\\B.GAU: It changed after it was checked"},
    OtherNameCase{"NameGivenToAnotherFile",
                  [](const QByteArray &file) {
                      const QByteArray folder = file.left(file.lastIndexOf('/') + 1);
                      const int fd = ::open((folder + "new").constData(), O_WRONLY | O_CREAT, 0644);
                      ASSERT_EQ(::write(fd, "shared", 6), 6);
                      ::close(fd);
                      ASSERT_EQ(::rename((folder + "new").constData(), (folder + "B.GAU").constData()), 0);
                  },
                  "Cannot delete C:\\G\\B.GAU: It changed after it was checked"}),
    [](const auto &info) { return std::string(info.param.name); });

// A read-only file that has a name outside the listed folder as well: lifting read-only for the
// listed name changes neither the file's mode nor its stored word, and that name alone goes.
TEST_F(WinFileSystemTest, ReadOnlyFileWithAnotherNameKeepsItsModeAndWord)
{
    // Stored word "0x20" and mode 0444 are set on the outside name.
    const QByteArray outside = QFile::encodeName(onC(u"Outside.GAU"_s, "shared"));
    setDosAttrib(QFile::decodeName(outside), "0x20"); // skips where nothing can be stored
    ASSERT_EQ(::chmod(outside.constData(), 0444), 0);
    onC(u"G/"_s);
    // Lear.GAU is a hard link to the same file.
    ASSERT_EQ(::link(outside.constData(), QFile::encodeName(hostC(u"G/Lear.GAU"_s)).constData()), 0);
    const WinFileSystem::RunScope run(fs);
    ASSERT_EQ(fs.findFirst(u"C:\\G\\*.GAU"_s, 0), u"Lear.GAU"_s);
    const platform::ListedFile lear = fs.foundFile();
    EXPECT_EQ(fs.fileLength(lear), 6);
    // The mode makes it read-only.
    EXPECT_EQ(fs.attributes(lear), Archive | ReadOnly);
    fs.setAttributes(lear, 0);
    // Read-only no longer shows for Lear.GAU, while the checks below find the mode on disk still
    // 0444.
    EXPECT_EQ(fs.attributes(lear), Archive);
    fs.deleteFile(lear);
    EXPECT_FALSE(tree.exists(u"prefix/drive_c/G/Lear.GAU"_s));
    struct stat st {};
    ASSERT_EQ(::stat(outside.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    char word[16] = {};
    // Four bytes, "0x20", stay stored.
    EXPECT_EQ(::getxattr(outside.constData(), "user.DOSATTRIB", word, sizeof word - 1), 4);
    EXPECT_STREQ(word, "0x20");
}

// Attributes are changed only on the file that was checked: one put in its place meanwhile keeps
// its mode and stored word.
TEST_F(WinFileSystemTest, SetAttributesLeavesAFileSwappedInAsItIs)
{
    onC(u"G/Locked.GAU"_s, "listed");
    const WinFileSystem::RunScope run(fs);
    ASSERT_EQ(fs.findFirst(u"C:\\G\\*.GAU"_s, 0), u"Locked.GAU"_s);
    const platform::ListedFile locked = fs.foundFile();
    // The file is checked here, within the run.
    EXPECT_EQ(fs.fileLength(locked), 6);
    const QByteArray host = QFile::encodeName(hostC(u"G/Locked.GAU"_s));
    // The checked file is unlinked and a new one takes its name.
    ASSERT_EQ(::unlink(host.constData()), 0);
    onC(u"G/Locked.GAU"_s, "swapped in");
    setDosAttrib(QFile::decodeName(host), "0x2"); // skips where nothing can be stored
    ASSERT_EQ(::chmod(host.constData(), 0444), 0);
    // setAttributes on the listed file fails instead of acting on the newcomer.
    EXPECT_EQ(failureOf([&] { fs.setAttributes(locked, 0); }),
              "Cannot set attributes of C:\\G\\Locked.GAU: It changed after it was checked");
    struct stat st {};
    ASSERT_EQ(::stat(host.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    char word[16] = {};
    // The three bytes of "0x2" are still stored.
    EXPECT_EQ(::getxattr(host.constData(), "user.DOSATTRIB", word, sizeof word - 1), 3);
    EXPECT_EQ(tree.read(u"prefix/drive_c/G/Locked.GAU"_s), "swapped in");
}

TEST_F(WinFileSystemTest, SetAttributesZeroMakesAnOrdinaryWritableFile)
{
    const QString host = onC(u"G/locked.GAU"_s);
    // Stored 0x6 plus mode 0444 read as all four bits.
    setDosAttrib(host, "0x6");
    ::chmod(QFile::encodeName(host).constData(), 0444);
    ASSERT_EQ(fs.attributes(u"C:\\G\\locked.GAU"_s), Archive | ReadOnly | Hidden | System);
    fs.setAttributes(u"C:\\G\\locked.GAU"_s, 0);
    EXPECT_EQ(fs.attributes(u"C:\\G\\locked.GAU"_s), Archive);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(host).constData(), &st), 0);
    // With no other name, clearing read-only gives the owner write access on disk.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    // No longer hidden or system, the file now shows with filter 0.
    EXPECT_EQ(fs.findFirst(u"C:\\G\\*.GAU"_s, 0), u"locked.GAU"_s);
}

// Word 0 clears the stored bits; a dot name stays hidden, as under Wine. ReadOnly locks the file.
TEST_F(WinFileSystemTest, SetAttributesZeroClearsStoredBitsAndReadOnlyLocks)
{
    setDosAttrib(onC(u"hs.GAU"_s), "0x6"); // skips where nothing can be stored
    setDosAttrib(onC(u".dot.GAU"_s), "0x4");
    fs.setAttributes(u"C:\\hs.GAU"_s, 0);
    EXPECT_EQ(fs.attributes(u"C:\\hs.GAU"_s), Archive);
    fs.setAttributes(u"C:\\.dot.GAU"_s, 0);
    // The dot name stays Hidden after clearing.
    EXPECT_EQ(fs.attributes(u"C:\\.dot.GAU"_s), Archive | Hidden);
    fs.setAttributes(u"C:\\hs.GAU"_s, ReadOnly);
    // ReadOnly set on its own reads back with Archive.
    EXPECT_EQ(fs.attributes(u"C:\\hs.GAU"_s), Archive | ReadOnly);
}

// Every operation asks the fault seam first and fails the way it is told.
TEST_F(WinFileSystemTest, EveryOperationAsksTheFaultSeam)
{
    onC(u"G/Clock.GAU"_s, "x");
    onC(u"B/"_s);
    const QString file = u"C:\\G\\Clock.GAU"_s;
    // Every operation fails with EIO.
    const ScopedFaultHook hook([](FileOp, const QString &) { return EIO; });
    const std::string reason = ": Input/output error";
    // A listing failure names its folder, "C:\G\", with its trailing backslash.
    EXPECT_EQ(failureOf([&] { (void)fs.findFirst(u"C:\\G\\*.GAU"_s, 0); }),
              "Cannot list C:\\G\\" + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.attributes(file); }), "Cannot read attributes of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.setAttributes(file, 0); }), "Cannot set attributes of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.fileLength(file); }), "Cannot get the length of " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { (void)fs.openText(file); }), "Cannot open " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.deleteFile(file); }), "Cannot delete " + text(file) + reason);
    EXPECT_EQ(failureOf([&] { fs.copyFile(file, u"C:\\B\\Clock.GAU"_s); }),
              "Cannot copy " + text(file) + reason);
    // After all these failures the file still exists.
    EXPECT_TRUE(tree.exists(u"prefix/drive_c/G/Clock.GAU"_s));
}

} // namespace
