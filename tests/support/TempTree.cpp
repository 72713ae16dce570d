/*
 * Lays out a temporary folder tree with Qt: a QTemporaryDir holds the root, names ending in '/'
 * become folders and others files, and addRaw uses system calls so byte names stay as given. The
 * destructor walks the tree twice with nftw, first giving the owner full rights on every folder,
 * then removing entries before their folders. makeWinePrefix and addDrive build a dosdevices
 * folder of drive-letter links.
 */
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TempTree::TempTree()
{
    // Throwing here lets every other method assume the root exists.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

namespace {

int removeEntry(const char *path, const struct stat *, int type, struct FTW *)
{
    // With FTW_DEPTH a folder arrives after its contents, as FTW_DP, when rmdir can succeed;
    // everything else, symbolic links included since FTW_PHYS does not follow them, is unlinked.
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

int allowRemoval(const char *path, const struct stat *st, int type, struct FTW *)
{
    // Only folders need the owner's read, write and search bits so their entries can be listed and
    // removed; FTW_DNR marks a folder nftw could not read. The mask keeps all other mode bits.
    if (type == FTW_D || type == FTW_DNR)
        ::chmod(path, (st->st_mode & 07777) | S_IRWXU);
    return 0;
}

// Adds read for everyone, and search too for folders, keeping the other mode bits.
int openEntry(const char *path, const struct stat *st, int type, struct FTW *)
{
    ::chmod(path, (st->st_mode & 07777) | (type == FTW_D ? 0755 : 0644));
    return 0;
}

} // namespace

// Names that are not UTF-8, or folders a test locked, would defeat QTemporaryDir's own removal.
TempTree::~TempTree()
{
    const QByteArray root = QFile::encodeName(m_dir.path());
    ::nftw(root.constData(), allowRemoval, 16, FTW_PHYS);
    ::nftw(root.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

TempTree::TempTree(const std::vector<Entry> &entries) : TempTree()
{
    add(entries);
}

QString TempTree::root() const
{
    return m_dir.path();
}

QString TempTree::path(const QString &relative) const
{
    // An empty name gives the root followed by a slash.
    return m_dir.path() + u'/' + relative;
}

void TempTree::add(const std::vector<Entry> &entries)
{
    for (const auto &[name, content] : entries) {
        if (name.endsWith(u'/'))
            makeFolder(name);
        else
            writeFile(name, content);
    }
}

QString TempTree::writeFile(const QString &relative, const QByteArray &content)
{
    const QString full = path(relative);
    // Missing parent folders are made first.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // A short write throws just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + full.toStdString());
    return full;
}

QString TempTree::makeFolder(const QString &relative)
{
    const QString full = path(relative);
    if (!QDir().mkpath(full))
        throw std::runtime_error("cannot make " + full.toStdString());
    return full;
}

QByteArray TempTree::addRaw(const QByteArray &relative, const QByteArray &content)
{
    // The slash search starts at byte 1 and stops before a trailing slash; for root "/tmp/x" and
    // "a/b/" it makes /tmp, /tmp/x and /tmp/x/a, ignoring folders that exist, and the last mkdir
    // makes /tmp/x/a/b.
    const QByteArray full = QFile::encodeName(m_dir.path()) + '/' + relative;
    // Folder by folder through the system calls: decoding a name that is not UTF-8 would change it.
    for (qsizetype slash = full.indexOf('/', 1); slash >= 0 && slash < full.size() - 1; slash = full.indexOf('/', slash + 1))
        ::mkdir(full.left(slash).constData(), 0755);
    if (relative.endsWith('/')) {
        if (::mkdir(full.constData(), 0755) != 0)
            throw std::runtime_error("cannot make " + full.toStdString());
        // A folder's path is returned without its trailing slash.
        return full.chopped(1);
    }
    const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A short write also counts as a failure; the descriptor is closed before throwing.
    const bool written = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
    if (fd < 0 || ::close(fd) != 0 || !written)
        throw std::runtime_error("cannot write " + full.toStdString());
    return full;
}

bool TempTree::storeAttributes(const QString &relative, const QByteArray &word)
{
    return ::setxattr(QFile::encodeName(path(relative)).constData(), "user.DOSATTRIB", word.constData(),
                      size_t(word.size()), 0) == 0;
}

void TempTree::openToEveryone()
{
    ::nftw(QFile::encodeName(m_dir.path()).constData(), openEntry, 16, FTW_PHYS);
}

QByteArray TempTree::read(const QString &relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TempTree::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

QString TempTree::makeWinePrefix()
{
    makeFolder(u"prefix/drive_c"_s);
    makeFolder(u"prefix/dosdevices"_s);
    // The relative target resolves from dosdevices, so the link stays valid wherever the tree
    // lies.
    addDrive(u'c', u"../drive_c"_s);
    return path(u"prefix"_s);
}

void TempTree::addDrive(QChar letter, const QString &target)
{
    // A lower-case letter and ':' give link names such as "c:".
    const QString link = path(u"prefix/dosdevices/"_s + letter.toLower() + u':');
    // Fails when the link already exists, so each letter can be added once.
    if (!QFile::link(target, link))
        throw std::runtime_error("cannot link " + link.toStdString());
}
