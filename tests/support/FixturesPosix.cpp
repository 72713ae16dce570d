/*
 * std::string versions of the host-folder helpers that take the paths as raw bytes: filesIn lists
 * the non-directory names in one folder, snapshot walks the whole tree with nftw, and
 * setEnvironment sets a variable. As in the Qt version, snapshot passes its output list and root
 * length to the callback through file-scope globals that are set only while one walk runs.
 */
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
        // Because fstatat does not follow links, a link to a directory is listed as a file; an
        // entry that cannot be stat'ed is skipped.
        if (name == "." || name == ".." || ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode))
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
    // Same fields and order as the Qt line, e.g. "/FLTSIM98.EXE 100644 2 …"; a line longer than
    // the buffer is cut short.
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

void setEnvironment(std::string_view name, std::string_view value)
{
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

} // namespace fixtures
