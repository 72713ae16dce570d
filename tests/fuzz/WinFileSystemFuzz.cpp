// Any path text against a small real tree in a temporary folder: drive C: and D: of a Wine-style
// prefix, E: a drive whose target is missing, and a folder beside the drives that no drive holds.
// The input is a mode byte and the text, as UTF-8 or (low bit set) as raw UTF-16 code units.
// What must hold:
// - a path resolves inside its drive's folder, through names that Wine can reach (no ".", "..",
//   empty or unreachable name on the way), to something that exists;
// - the host path, shown as a Windows path again, resolves to the same file; so does the text in
//   upper case, when it resolves at all;
// - a search with the text as its pattern yields only names that the tree lists (host names as
//   Wine shows them) and that are not hidden, files only under filter 0, and ends;
// - every failure is a PlatformError.
#include "FuzzCheck.h"

#include "platform/Attributes.h"
#include "platform/DriveMap.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using platform::WinFileSystem;

// Host names as bytes, so that names that are not UTF-8 or hold characters Windows forbids are in
// the tree too.
const QByteArray kFiles[] = {
    "drive_c/FS98/fltsim98.exe",
    "drive_c/FS98/GAUGES/Clock.GAU",
    "drive_c/FS98/GAUGES/clock.gau",
    "drive_c/FS98/GAUGES/Compass.gau",
    "drive_c/FS98/GAUGES/ Lead.GAU",
    "drive_c/FS98/GAUGES/Trail.GAU ",
    "drive_c/FS98/GAUGES/Stra\xC3\x9F" "e.GAU",
    "drive_c/FS98/GAUGES/\xEF\xBB\xBF" "Bom.GAU",
    "drive_c/FS98/GAUGES/.hidden.GAU",
    "drive_c/FS98/GAUGES/bad\\name.GAU",
    "drive_c/FS98/GAUGES/..\\x.GAU",
    "drive_c/FS98/GAUGES/a:b.GAU",
    "drive_c/FS98/GAUGES/\xFF.GAU",
    "drive_c/FS98/AIRCRAFT/Cessna/panel.cfg",
    "drive_c/FS98/AIRCRAFT/Heron Twin/PANEL.CFG",
    "drive_d/Backup/old.GAU",
    "outside/secret.GAU",
};
const QByteArray kFolders[] = {"drive_c/Windows", "drive_c/FS98/AIRCRAFT/Empty"};

// Names that no search may yield: hidden, or outside every drive.
const QSet<QString> kNeverListed = {u".hidden.GAU"_s, u"secret.GAU"_s};

struct Tree
{
    QTemporaryDir dir;
    QString driveC;
    QString driveD;
    QSet<QString> fileNames;   // every visible file name in the drives
    QSet<QString> folderNames; // every visible folder name, links to folders included
    std::unique_ptr<WinFileSystem> fs;
};

// Through the system calls: QFile would turn a name that is not UTF-8 into one that is.
void makeFile(const QByteArray &path)
{
    QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0)
        std::abort();
}

void addNames(QSet<QString> &names, const QByteArray &path)
{
    for (const QByteArray &part : path.split('/')) {
        if (!part.isEmpty())
            names.insert(platform::listedName(part));
    }
}

void setUp(Tree &t)
{
    const QByteArray root = QFile::encodeName(t.dir.path()) + '/';
    for (const QByteArray &path : kFiles)
        makeFile(root + path);
    for (const QByteArray &path : kFolders)
        QDir().mkpath(QFile::decodeName(root + path));
    QDir().mkpath(QFile::decodeName(root + "dosdevices"));
    const bool linked = ::symlink("../drive_c", root + "dosdevices/c:") == 0
                        && ::symlink("../drive_d", root + "dosdevices/d:") == 0
                        && ::symlink("../missing", root + "dosdevices/e:") == 0
                        && ::symlink(".", root + "drive_c/FS98/loop") == 0
                        && ::symlink("missing", root + "drive_c/FS98/dangling") == 0;
    if (!linked)
        std::abort();
    for (const QByteArray &path : kFiles) {
        if (path.startsWith("drive_")) {
            const qsizetype slash = path.lastIndexOf('/');
            addNames(t.folderNames, path.left(slash).mid(8));
            addNames(t.fileNames, path.mid(slash + 1));
        }
    }
    for (const QByteArray &path : kFolders)
        addNames(t.folderNames, path.mid(8));
    t.folderNames.insert(u"loop"_s);
    t.driveC = QFileInfo(t.dir.path() + u"/drive_c"_s).canonicalFilePath();
    t.driveD = QFileInfo(t.dir.path() + u"/drive_d"_s).canonicalFilePath();
    // Relative paths start in C:\FS98.
    if (!QDir::setCurrent(t.driveC + u"/FS98"_s))
        std::abort();
    t.fs = std::make_unique<WinFileSystem>(platform::DriveMap::fromPrefix(t.dir.path()));
}

// Made once: the tree is only read.
Tree &tree()
{
    static Tree t;
    [[maybe_unused]] static const bool ready = (setUp(t), true);
    return t;
}

bool isInside(const QByteArray &path, const QByteArray &folder)
{
    return path == folder || path.startsWith(folder + '/');
}

QByteArray realPath(const QByteArray &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

// The drive folder the host path lies in: lexically, and after every link is followed. Host paths
// are bytes: a name that is not UTF-8 would not survive a trip through QString.
void checkResolved(const Tree &t, const QByteArray &hostPath)
{
    const QByteArray driveC = QFile::encodeName(t.driveC);
    const QByteArray drive = isInside(hostPath, driveC) ? driveC : QFile::encodeName(t.driveD);
    FUZZ_CHECK(isInside(hostPath, drive));
    for (const QByteArray &part : hostPath.mid(drive.size()).split('/').mid(1)) {
        FUZZ_CHECK(part != "." && part != ".." && !part.isEmpty());
        FUZZ_CHECK(platform::isReachableName(platform::listedName(part)));
    }
    struct stat info {};
    FUZZ_CHECK(::lstat(hostPath.constData(), &info) == 0);
    const QByteArray real = realPath(hostPath);
    FUZZ_CHECK(real.isEmpty() || isInside(real, drive)); // empty: the dangling link itself

    const auto shown = t.fs->drives().toWindowsPath(QFile::decodeName(hostPath));
    FUZZ_CHECK(shown.has_value());
    const QByteArray again = t.fs->hostPath(*shown, u"open"_s);
    FUZZ_CHECK(again == hostPath || realPath(again) == real);
}

void checkResolution(const Tree &t, const QString &text)
{
    QByteArray hostPath;
    try {
        hostPath = t.fs->hostPath(text, u"open"_s);
    } catch (const platform::PlatformError &) {
        return;
    }
    checkResolved(t, hostPath);
    // Names compare without regard to case: the upper-case text finds the same file, unless two
    // names differ only in case and neither is spelt exactly.
    try {
        const QByteArray upper = t.fs->hostPath(platform::upperName(text), u"open"_s);
        FUZZ_CHECK(realPath(upper) == realPath(hostPath));
    } catch (const platform::PlatformError &) {
    }
}

void checkSearch(Tree &t, const QString &pattern, int filter)
{
    QString name;
    try {
        name = t.fs->findFirst(pattern, filter);
        for (int count = 0; !name.isEmpty(); ++count) {
            FUZZ_CHECK(count < 64); // the tree holds fewer names in any one folder
            const bool dots = name == u"."_s || name == u".."_s;
            FUZZ_CHECK(!kNeverListed.contains(name));
            if (filter == platform::Attr::Normal)
                FUZZ_CHECK(t.fileNames.contains(name));
            else
                FUZZ_CHECK(dots || t.fileNames.contains(name) || t.folderNames.contains(name));
            name = t.fs->findNext();
        }
    } catch (const platform::PlatformError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    Tree &t = tree();
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    const QString text = fuzzcheck::decode(rest, (data[0] & 1) != 0);
    checkResolution(t, text);
    checkSearch(t, text, platform::Attr::Normal);
    checkSearch(t, text, platform::Attr::Directory);
    return 0;
}
