/*
 * Performs the baseline I/O that the analysis and clean timings are compared against, using raw
 * POSIX calls and no parsing. runPosixFloor walks AIRCRAFT recursively, reading each folder's
 * panel.cfg whole. It then lists GAUGES, stats every entry and adds up the sizes of the unused
 * gauges, matched by file name. runCleanFloor copies each unused gauge into the backup folder
 * through a flushed temporary file and a rename, flushes the folder, then deletes the originals.
 * Any failing call throws std::runtime_error naming the operation and the path.
 */
#include "PosixFloor.h"

#include <set>
#include <stdexcept>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *operation, const std::string &path)
{
    throw std::runtime_error(std::string("floor: cannot ") + operation + ' ' + path);
}

// Returns the bytes read; a read error ends the loop just as end of file does.
long long readWhole(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("open", path);
    char buffer[64 * 1024];
    long long total = 0;
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        total += got;
    ::close(fd);
    return total;
}

bool isDot(const char *name)
{
    // Matches only "." and ".."; other names beginning with a dot are treated as ordinary entries.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void walk(const std::string &folder, FloorWork &work)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        fail("list", folder);
    ++work.folders;
    std::string panel;
    while (const dirent *entry = ::readdir(dir)) {
        if (isDot(entry->d_name))
            continue;
        const std::string path = folder + '/' + entry->d_name;
        // Folders are recognised by d_type alone; an entry reported as DT_UNKNOWN counts as a
        // file.
        if (entry->d_type == DT_DIR)
            walk(path, work);
        else if (::strcasecmp(entry->d_name, "panel.cfg") == 0)
            panel = path;
    }
    ::closedir(dir);
    // The panel is read after the listing is closed, so only one directory handle stays open per
    // level of recursion.
    if (!panel.empty())
        work.panelBytes += readWhole(panel);
}

// Lists GAUGES and looks at every entry, as a listing that must know what each entry is does.
long long lookAtEntries(const std::string &folder, const std::set<std::string> &unused, long long &unusedBytes)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        fail("list", folder);
    long long count = 0;
    while (const dirent *entry = ::readdir(dir)) {
        // Counted before the dot check, so "." and ".." are included: a GAUGES folder with n files
        // gives n + 2.
        ++count;
        if (isDot(entry->d_name))
            continue;
        struct stat st {};
        // Stats relative to the open directory, without building a full path, and follows symbolic
        // links (flag 0).
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0)
            fail("stat", folder + '/' + entry->d_name);
        if (unused.contains(entry->d_name))
            unusedBytes += st.st_size;
    }
    ::closedir(dir);
    return count;
}

} // namespace

FloorWork runPosixFloor(const QByteArray &installationFolder, const std::vector<QByteArray> &unusedGauges)
{
    FloorWork work;
    const std::string root = installationFolder.toStdString();
    walk(root + "/AIRCRAFT", work);
    std::set<std::string> unused;
    for (const QByteArray &gauge : unusedGauges)
        unused.insert(gauge.mid(gauge.lastIndexOf('/') + 1).toStdString());
    work.gaugeEntries = lookAtEntries(root + "/GAUGES", unused, work.unusedBytes);
    return work;
}

namespace {

long long copyFlushed(const QByteArray &source, const std::string &temporary)
{
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        fail("copy", source.toStdString());
    char buffer[64 * 1024];
    long long total = 0;
    // total grows only after a complete write; a short write fails.
    for (ssize_t got; (got = ::read(in, buffer, sizeof buffer)) > 0; total += got) {
        if (::write(out, buffer, size_t(got)) != got)
            fail("write", temporary);
    }
    if (::fsync(out) != 0)
        fail("flush", temporary);
    ::close(in);
    ::close(out);
    return total;
}

} // namespace

long long runCleanFloor(const std::vector<QByteArray> &unusedGauges, const QByteArray &backupFolder)
{
    const std::string folder = backupFolder.toStdString();
    long long copied = 0;
    for (const QByteArray &gauge : unusedGauges) {
        const std::string name = gauge.mid(gauge.lastIndexOf('/') + 1).toStdString();
        // The ".copy-" name holds the partly written file until the rename; O_EXCL makes the copy
        // fail if a leftover with that name exists.
        const std::string temporary = folder + "/.copy-" + name;
        copied += copyFlushed(gauge, temporary);
        if (::rename(temporary.c_str(), (folder + '/' + name).c_str()) != 0)
            fail("rename", temporary);
    }
    // One fsync of the folder after all the renames makes the new names durable before any
    // original is deleted.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        fail("flush", folder);
    ::close(dir);
    // Deletion starts only after every copy is in place and flushed.
    for (const QByteArray &gauge : unusedGauges) {
        if (::unlink(gauge.constData()) != 0)
            fail("delete", gauge.toStdString());
    }
    return copied;
}
