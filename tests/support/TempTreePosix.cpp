/*
 * Builds and removes a temporary folder tree on POSIX with plain system calls, so names stay bytes
 * and need not be UTF-8. The constructor makes a unique folder under TMPDIR or /tmp, writeFile and
 * makeFolder make missing parents first, and path joins names under the root. The destructor runs
 * nftw twice: first to give the owner rights on every folder, then to delete children before their
 * folders.
 */
#include "TempTree.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

int removeEntry(const char *path, const struct stat *, int type, struct FTW *)
{
    // A folder comes as FTW_DP once its contents are gone, so rmdir can work; files and unfollowed
    // links are unlinked.
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

int allowRemoval(const char *path, const struct stat *st, int type, struct FTW *)
{
    if (type == FTW_D || type == FTW_DNR)
        ::chmod(path, (st->st_mode & 07777) | S_IRWXU);
    return 0;
}

int openEntry(const char *path, const struct stat *st, int type, struct FTW *)
{
    ::chmod(path, (st->st_mode & 07777) | (type == FTW_D ? 0755 : 0644));
    return 0;
}

[[noreturn]] void fail(const std::string &what, const std::string &path)
{
    throw std::runtime_error("cannot " + what + " " + path);
}

// Every folder on the way to `full`, below `root`, made as needed.
void makeParents(const std::string &root, const std::string &full)
{
    // The search starts past the root and its slash and stops before a trailing slash; for root
    // "/tmp/r" and "/tmp/r/a/b/c" it makes /tmp/r/a and /tmp/r/a/b, and folders that already exist
    // are no error.
    for (std::size_t slash = full.find('/', root.size() + 1); slash != std::string::npos && slash < full.size() - 1;
         slash = full.find('/', slash + 1))
        ::mkdir(full.substr(0, slash).c_str(), 0755);
}

} // namespace

TempTree::TempTree()
{
    const char *base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X in place, so the
    // pattern must be writable.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dialtrim-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("create a temporary folder in", pattern);
    m_root = pattern;
}

TempTree::TempTree(const std::vector<Entry> &entries) : TempTree()
{
    add(entries);
}

// Names that are not UTF-8, or folders a test locked, must not keep the tree from going.
TempTree::~TempTree()
{
    ::nftw(m_root.c_str(), allowRemoval, 16, FTW_PHYS);
    ::nftw(m_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempTree::path(std::string_view relative) const
{
    // An empty name gives the root with no trailing slash.
    if (relative.empty())
        return m_root;
    return m_root + '/' + std::string(relative);
}

std::string TempTree::writeFile(std::string_view relative, std::string_view content)
{
    const std::string full = path(relative);
    makeParents(m_root, full);
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    // Loops because write may take fewer bytes than asked, and stops on a failed or zero write;
    // empty content writes nothing but still creates or truncates the file.
    for (std::size_t done = 0; written && done < content.size();) {
        const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
        written = put > 0;
        done += written ? std::size_t(put) : 0;
    }
    if (fd < 0 || ::close(fd) != 0 || !written)
        fail("write", full);
    return full;
}

std::string TempTree::makeFolder(std::string_view relative)
{
    std::string full = path(relative);
    // A name given as "GAUGES/" arrives with its slash, which mkdir does not need.
    if (full.ends_with('/'))
        full.pop_back();
    makeParents(m_root, full + '/');
    // A folder that already exists is accepted, so makeFolder may be called twice for one name.
    if (::mkdir(full.c_str(), 0755) != 0 && errno != EEXIST)
        fail("make", full);
    return full;
}

std::string TempTree::read(std::string_view relative) const
{
    std::string bytes;
    // A file that cannot be opened reads as empty, like an empty file; a read error ends the loop,
    // keeping what was read.
    const int fd = ::open(path(relative).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, std::size_t(got));
    ::close(fd);
    return bytes;
}

bool TempTree::exists(std::string_view relative) const
{
    struct stat st {};
    // stat follows symbolic links, so a link whose target is missing counts as absent.
    return ::stat(path(relative).c_str(), &st) == 0;
}

bool TempTree::storeAttributes(std::string_view relative, std::string_view word)
{
    // The word's bytes are stored as given, without a terminating zero.
    return ::setxattr(path(relative).c_str(), "user.DOSATTRIB", word.data(), word.size(), 0) == 0;
}

void TempTree::openToEveryone()
{
    ::nftw(m_root.c_str(), openEntry, 16, FTW_PHYS);
}

std::string TempTree::makeWinePrefix()
{
    makeFolder("prefix/drive_c");
    makeFolder("prefix/dosdevices");
    addDrive('c', "../drive_c");
    return path("prefix");
}

void TempTree::addDrive(char letter, std::string_view target)
{
    // Only ASCII capitals are lowered, so 'D' gives "d:".
    const char lower = (letter >= 'A' && letter <= 'Z') ? char(letter - 'A' + 'a') : letter;
    const std::string link = path("prefix/dosdevices/" + std::string(1, lower) + ':');
    // Fails when the link already exists, so each letter can be added once.
    if (::symlink(std::string(target).c_str(), link.c_str()) != 0)
        fail("link", link);
}
