#include "Fixtures.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fixtures {

std::vector<std::string> filesIn(const std::string &hostFolder)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(hostFolder.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (name == "." || name == ".." || ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> hostNamesIn(const std::string &hostFolder)
{
    std::vector<std::string> names;
    DIR *dir = ::opendir(hostFolder.c_str());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::vector<std::string> *g_lines = nullptr;
std::size_t g_rootLength = 0;

int snapshotEntry(const char *path, const struct stat *st, int, struct FTW *)
{
    char word[64] = {};
    const ssize_t stored = ::lgetxattr(path, "user.DOSATTRIB", word, sizeof word - 1);
    char target[4096] = {};
    if (S_ISLNK(st->st_mode))
        (void)::readlink(path, target, sizeof target - 1);
    char line[8192];
    std::snprintf(line, sizeof line, "%s %o %" PRId64 " %" PRId64 ".%" PRId64 " %" PRId64 ".%" PRId64 " ->%s [%s]",
                  path + g_rootLength, unsigned(st->st_mode), std::int64_t(st->st_size), std::int64_t(st->st_mtim.tv_sec),
                  std::int64_t(st->st_mtim.tv_nsec), std::int64_t(st->st_ctim.tv_sec), std::int64_t(st->st_ctim.tv_nsec),
                  target, stored > 0 ? word : "");
    g_lines->push_back(line);
    return 0;
}

} // namespace

std::vector<std::string> snapshot(const std::string &hostFolder)
{
    std::vector<std::string> lines;
    g_lines = &lines;
    g_rootLength = hostFolder.size();
    ::nftw(hostFolder.c_str(), snapshotEntry, 16, FTW_PHYS);
    g_lines = nullptr;
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool underWine()
{
    return false;
}

bool namesAreBytes()
{
    return true;
}

std::filesystem::path hostPath(const std::string &path)
{
    return std::filesystem::path(path);
}

void makeLink(const std::string &target, const std::string &hostLinkPath)
{
    (void)::symlink(target.c_str(), hostLinkPath.c_str());
}

void setEnvironment(std::string_view name, std::string_view value)
{
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

std::vector<std::string> openBelow(const std::string &hostFolder)
{
    std::vector<std::string> open;
    char *const resolved = ::realpath(hostFolder.c_str(), nullptr);
    if (!resolved)
        return {"cannot resolve " + hostFolder};
    const std::string folder = resolved;
    std::free(resolved);
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return {"cannot list /proc/self/fd"};
    while (const dirent *entry = ::readdir(dir)) {
        char target[4096] = {};
        const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        const std::string_view path(target, std::size_t(length));
        if (path == folder || (path.starts_with(folder) && path[folder.size()] == '/'))
            open.emplace_back(path);
    }
    ::closedir(dir);
    return open;
}

} // namespace fixtures
