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
#include "platform/PlatformError.h"
#include "platform/WinNames.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/HostNames.h"
#include "platform/wine/PrefixFileSystem.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::wine::PrefixFileSystem;

// Host names as bytes, so that names that are not UTF-8 or hold characters Windows forbids are in
// the tree too.
const char *const kFiles[] = {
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
const char *const kFolders[] = {"drive_c/Windows", "drive_c/FS98/AIRCRAFT/Empty"};

// Names that no search may yield: hidden, or outside every drive.
const std::set<std::u16string> kNeverListed = {u".hidden.GAU", u"secret.GAU"};

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

struct Tree
{
    std::string root;
    std::string driveC;
    std::string driveD;
    std::set<std::u16string> fileNames;   // every visible file name in the drives
    std::set<std::u16string> folderNames; // every visible folder name, links to folders included
    std::unique_ptr<PrefixFileSystem> fs;

    Tree() = default;
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;
    ~Tree()
    {
        fs.reset();
        if (!root.empty())
            ::nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
};

// Every folder on the way, made as needed; through the system calls, so names keep their bytes.
void makeFolders(const std::string &path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
}

void makeFile(const std::string &path)
{
    makeFolders(path.substr(0, path.rfind('/')));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "x", 1) != 1 || ::close(fd) != 0)
        std::abort();
}

void addNames(std::set<std::u16string> &names, std::string_view path)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        if (i > start)
            names.insert(platform::wine::listedName(path.substr(start, i - start)));
        start = i + 1;
    }
}

std::string realPath(const std::string &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

void setUp(Tree &t)
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dialtrim-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    t.root = pattern;
    const std::string root = t.root + '/';
    for (const std::string_view path : kFiles)
        makeFile(root + std::string(path));
    for (const std::string_view path : kFolders)
        makeFolders(root + std::string(path));
    makeFolders(root + "dosdevices");
    const bool linked = ::symlink("../drive_c", (root + "dosdevices/c:").c_str()) == 0
                        && ::symlink("../drive_d", (root + "dosdevices/d:").c_str()) == 0
                        && ::symlink("../missing", (root + "dosdevices/e:").c_str()) == 0
                        && ::symlink(".", (root + "drive_c/FS98/loop").c_str()) == 0
                        && ::symlink("missing", (root + "drive_c/FS98/dangling").c_str()) == 0;
    if (!linked)
        std::abort();
    for (const std::string_view path : kFiles) {
        if (path.starts_with("drive_")) {
            const std::size_t slash = path.rfind('/');
            addNames(t.folderNames, path.substr(8, slash - 8));
            addNames(t.fileNames, path.substr(slash + 1));
        }
    }
    for (const std::string_view path : kFolders)
        addNames(t.folderNames, path.substr(8));
    t.folderNames.insert(u"loop");
    t.driveC = realPath(root + "drive_c");
    t.driveD = realPath(root + "drive_d");
    // Relative paths start in C:\FS98.
    if (::chdir((t.driveC + "/FS98").c_str()) != 0)
        std::abort();
    t.fs = std::make_unique<PrefixFileSystem>(platform::wine::DriveMap::fromPrefix(t.root));
}

// Made once: the tree is only read.
Tree &tree()
{
    static Tree t;
    [[maybe_unused]] static const bool ready = (setUp(t), true);
    return t;
}

bool isInside(std::string_view path, std::string_view folder)
{
    return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// The drive folder the host path lies in: lexically, and after every link is followed. Host paths
// are bytes, as the file system gives them.
void checkResolved(const Tree &t, const std::string &hostPath)
{
    const std::string &drive = isInside(hostPath, t.driveC) ? t.driveC : t.driveD;
    FUZZ_CHECK(isInside(hostPath, drive));
    const std::string_view below = std::string_view(hostPath).substr(drive.size());
    std::size_t start = 1;
    for (std::size_t i = 1; i <= below.size(); ++i) {
        if (i < below.size() && below[i] != '/')
            continue;
        const std::string_view part = below.substr(start, i - start);
        start = i + 1;
        FUZZ_CHECK(part != "." && part != ".." && !part.empty());
        FUZZ_CHECK(platform::isReachableName(platform::wine::listedName(part)));
    }
    struct stat info {};
    FUZZ_CHECK(::lstat(hostPath.c_str(), &info) == 0);
    const std::string real = realPath(hostPath);
    FUZZ_CHECK(real.empty() || isInside(real, drive)); // empty: the dangling link itself

    const auto shown = t.fs->driveMap().toWindowsPath(hostPath);
    FUZZ_CHECK(shown.has_value());
    const std::string again = t.fs->hostPath(*shown, u"open");
    FUZZ_CHECK(again == hostPath || realPath(again) == real);
}

void checkResolution(const Tree &t, const std::u16string &text)
{
    std::string hostPath;
    try {
        hostPath = t.fs->hostPath(text, u"open");
    } catch (const platform::PlatformError &) {
        return;
    }
    checkResolved(t, hostPath);
    // Names compare without regard to case: the upper-case text finds the same file, unless two
    // names differ only in case and neither is spelt exactly.
    try {
        const std::string upper = t.fs->hostPath(platform::upperName(text), u"open");
        FUZZ_CHECK(realPath(upper) == realPath(hostPath));
    } catch (const platform::PlatformError &) {
    }
}

void checkSearch(Tree &t, const std::u16string &pattern, int filter)
{
    try {
        std::u16string name = t.fs->findFirst(pattern, filter);
        for (int count = 0; !name.empty(); ++count) {
            FUZZ_CHECK(count < 64); // the tree holds fewer names in any one folder
            const bool dots = name == u"." || name == u"..";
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
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::u16string text = fuzzcheck::decode(rest, (data[0] & 1) != 0);
    checkResolution(t, text);
    checkSearch(t, text, platform::Attr::Normal);
    checkSearch(t, text, platform::Attr::Directory);
    return 0;
}
