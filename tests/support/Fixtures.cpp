/*
 * Builds test inputs and inspects the host afterwards: Wine registry text, installation entry
 * lists placed under a root, and views of a host folder. registryWithPath builds on fs98Key and
 * systemReg, and installation hands its relative entries to under. The inspection functions use
 * POSIX calls on the host's bytes, so names that are not UTF-8 pass through unchanged. snapshot
 * and its nftw callback share two file-scope globals that are set only for one walk, so calls must
 * not overlap.
 */
#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace fixtures {

QByteArray systemReg(const QByteArray &body, WineArch arch)
{
    // The arch line follows the header, then a blank line, then `body` unchanged.
    const QByteArray archLine = arch == WineArch::Win64 ? "#arch=win64\n" : "#arch=win32\n";
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n" + archLine + "\n" + body;
}

QByteArray fs98Key(WineArch arch)
{
    // A 64-bit prefix puts the key under Wow6432Node; a 32-bit one does not.
    const QByteArray software = arch == WineArch::Win64 ? "Software\\\\Wow6432Node" : "Software";
    return "[" + software + "\\\\Microsoft\\\\DirectPlay\\\\Applications\\\\FlightSimulator] 1700000000\n";
}

QByteArray registryWithPath(const QString &path, WineArch arch)
{
    // Only a null path leaves the key out; an empty non-null path still writes the key with an
    // empty "Path".
    if (path.isNull())
        return systemReg({}, arch);
    QByteArray escaped = path.toUtf8();
    // system.reg doubles backslashes, so C:\FS98 is written as C:\\FS98.
    escaped.replace("\\", "\\\\");
    return systemReg(fs98Key(arch) + "\"Path\"=\"" + escaped + "\"\n", arch);
}

std::vector<TempTree::Entry> under(const QString &root, const std::vector<TempTree::Entry> &entries)
{
    // A slash is added only when missing, so "root" and "root/" both give "root/FLTSIM98.EXE".
    const QString folder = root.endsWith(u'/') ? root : root + u'/';
    std::vector<TempTree::Entry> moved;
    moved.reserve(entries.size());
    for (const auto &[name, content] : entries)
        moved.emplace_back(folder + name, content);
    return moved;
}

std::vector<TempTree::Entry> installation(const QString &root, const QByteArray &panel, const Gauges &gauges)
{
    std::vector<TempTree::Entry> entries{{u"FLTSIM98.EXE"_s, "MZ"},
                                         {u"AIRCRAFT/Cessna/panel.cfg"_s, panel}};
    // Gauge names keep their case and are placed below GAUGES/.
    for (const auto &[name, content] : gauges)
        entries.emplace_back(u"GAUGES/"_s + name, content);
    return under(root, entries);
}

QByteArray cessnaPanel()
{
    // The lines end in CRLF, and "clock" differs in case from the file CLOCK.GAU, so matching it
    // to its file has to ignore case.
    return "[Window00]\r\ngauge00=Compass, 1, 1\r\ngauge01=clock, 2, 2\r\n";
}

Gauges sampleGauges()
{
    // Radio and zulu take 2048 + 1024 = 3072 bytes; all four together take 3372.
    return {{u"CLOCK.GAU"_s, QByteArray(200, 'k')},
            {u"Compass.gau"_s, QByteArray(100, 'c')},
            {u"Radio.gau"_s, QByteArray(2048, 'r')},
            {u"zulu.gau"_s, QByteArray(1024, 'z')}};
}

QStringList filesIn(const QString &hostFolder)
{
    // QDir::Files leaves directories out, and Hidden and System add dot-files and special files.
    return QDir(hostFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QList<QByteArray> hostNamesIn(const QString &hostFolder)
{
    QList<QByteArray> names;
    DIR *folder = ::opendir(QFile::encodeName(hostFolder).constData());
    if (!folder)
        return names;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(folder);
    // QByteArray compares byte by byte, so the order does not depend on the locale.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray readHost(const QByteArray &hostPath)
{
    // Through the system calls: decoding a name that is not UTF-8 would change it.
    const int fd = ::open(hostPath.constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (fd < 0)
        return {};
    QByteArray bytes;
    char buffer[4096];
    // The loop stops at end of file (0) or on an error (-1), keeping whatever was read before.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

namespace {

QStringList *g_lines = nullptr;
qsizetype g_rootLength = 0;

// The nftw callback appends one line per entry; returning 0 lets the walk go on.
int snapshotEntry(const char *path, const struct stat *st, int, struct FTW *)
{
    char word[64] = {};
    // lgetxattr does not follow links, and reading one byte less than the zeroed buffer keeps the
    // word terminated; with no attribute the brackets stay empty.
    const ssize_t stored = ::lgetxattr(path, "user.DOSATTRIB", word, sizeof word - 1);
    char target[4096] = {};
    if (S_ISLNK(st->st_mode))
        (void)::readlink(path, target, sizeof target - 1);
    // Cutting off g_rootLength bytes leaves the root as an empty path and its children as "/name";
    // the mode is in octal, so a 0644 file shows as 100644.
    g_lines->append(u"%1 %2 %3 %4.%5 %6.%7 ->%8 [%9]"_s
                        .arg(QString::fromUtf8(path + g_rootLength))
                        .arg(st->st_mode, 0, 8)
                        .arg(qint64(st->st_size))
                        .arg(qint64(st->st_mtim.tv_sec))
                        .arg(qint64(st->st_mtim.tv_nsec))
                        .arg(qint64(st->st_ctim.tv_sec))
                        .arg(qint64(st->st_ctim.tv_nsec))
                        .arg(QString::fromUtf8(target), stored > 0 ? QString::fromLatin1(word) : QString()));
    return 0;
}

} // namespace

QStringList snapshot(const QString &hostFolder)
{
    QStringList lines;
    const QByteArray root = QFile::encodeName(hostFolder);
    g_lines = &lines;
    // The length is counted in encoded bytes, the same units as the paths nftw passes back.
    g_rootLength = root.size();
    ::nftw(root.constData(), snapshotEntry, 16, FTW_PHYS);
    g_lines = nullptr;
    // Sorted because nftw visits entries in directory order, which can change between runs.
    lines.sort();
    return lines;
}

QStringList openBelow(const QString &hostFolder)
{
    // Canonical, so it can be compared with the resolved targets that /proc reports.
    const QString folder = QFileInfo(hostFolder).canonicalFilePath();
    QStringList open;
    const QDir descriptors(u"/proc/self/fd"_s);
    for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(fd));
        // The slash keeps a sibling such as "/a/bc" from matching the folder "/a/b".
        if (target == folder || target.startsWith(folder + u'/'))
            open.append(target);
    }
    return open;
}

} // namespace fixtures
