#include "PathResolver.h"

#include "HostDir.h"
#include "PlatformError.h"
#include "WinNames.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool hasDrive(const QString &path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].unicode() < 0x80 && path[0].isLetter();
}

// Applies one path text to a list of names, Windows' way: empty names and "." do nothing, ".."
// drops the last name but never goes above the root.
void applyNames(QStringList &names, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i]))
            continue;
        const QStringView name = text.sliced(start, i - start);
        start = i + 1;
        if (name.isEmpty() || name == u".")
            continue;
        if (name == u"..") {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names.append(name.toString());
    }
}

const QString &ambiguousReason()
{
    static const QString reason = QStringLiteral("Ambiguous name");
    return reason;
}

} // namespace

QString ResolvedPath::windowsPath() const
{
    QString path = QString(drive->letter) + u':';
    if (names.isEmpty())
        return path + u'\\';
    for (const QString &name : names)
        path += u'\\' + name;
    return path;
}

WinPath PathResolver::parse(const QString &windowsPath, const QString &operation) const
{
    WinPath path;
    QStringView rest(windowsPath);
    if (hasDrive(windowsPath)) {
        path.drive = windowsPath[0].toUpper();
        rest = rest.sliced(2);
    } else {
        if (windowsPath.size() >= 2 && isSeparator(windowsPath[0]) && isSeparator(windowsPath[1]))
            throw PlatformError(operation, windowsPath, QStringLiteral("Invalid name"));
        path.drive = m_drives.currentDrive();
    }
    if (!m_drives.drive(path.drive))
        throw PlatformError(operation, windowsPath, QStringLiteral("No such drive"));
    // Room for every name the path may hold, so the list grows once.
    path.names.reserve(std::count_if(rest.begin(), rest.end(), isSeparator) + 1);
    if (rest.isEmpty() || !isSeparator(rest[0]))
        applyNames(path.names, QStringView(m_drives.currentFolder(path.drive)).sliced(2));
    applyNames(path.names, rest);
    for (const QString &name : std::as_const(path.names)) {
        if (!isValidWindowsName(name))
            throw PlatformError(operation, windowsPath, QStringLiteral("Invalid name"));
    }
    return path;
}

ResolvedPath PathResolver::root(QChar letter, const QString &operation, const QString &windowsPath) const
{
    const Drive *drive = m_drives.drive(letter);
    if (!drive)
        throw PlatformError(operation, windowsPath, QStringLiteral("No such drive"));
    if (!drive->ready)
        throw PlatformError(operation, windowsPath, QStringLiteral("Drive not ready"));
    return ResolvedPath{drive, QFile::encodeName(drive->hostRoot), {}};
}

QByteArray PathResolver::hostChild(const QByteArray &hostFolder, const QByteArray &hostName)
{
    QByteArray path;
    path.reserve(hostFolder.size() + 1 + hostName.size());
    path.append(hostFolder);
    if (!hostFolder.endsWith('/'))
        path.append('/');
    return path.append(hostName);
}

ResolvedPath PathResolver::child(const ResolvedPath &folder, const QString &storedName)
{
    ResolvedPath path = folder;
    path.hostPath = hostChild(folder.hostPath, storedName.toUtf8());
    path.names.append(storedName);
    return path;
}

std::optional<QString> PathResolver::findName(const ResolvedPath &folder, const QString &name,
                                              const QString &operation, const QString &windowsPath) const
{
    struct stat st {};
    if (::lstat(hostChild(folder.hostPath, name.toUtf8()).constData(), &st) == 0)
        return name;
    return findAfterExactMiss(folder, name, errno, operation, windowsPath);
}

std::optional<QString> PathResolver::findAfterExactMiss(const ResolvedPath &folder, const QString &name, int error,
                                                        const QString &operation, const QString &windowsPath) const
{
    if (error == ENOTDIR)
        return std::nullopt;
    if (error != ENOENT)
        throw PlatformError::fromErrno(operation, windowsPath, error);
    return findByCase(folder, name, operation, windowsPath);
}

// Not there as written: the one name that differs only in case, if there is exactly one.
std::optional<QString> PathResolver::findByCase(const ResolvedPath &folder, const QString &name,
                                                const QString &operation, const QString &windowsPath) const
{
    const QString wanted = upperName(name);
    if (m_cache) {
        QString stored;
        switch (m_cache->lookup(folder.hostPath, wanted, stored)) {
        case FolderNameCache::Answer::Found:
            return stored;
        case FolderNameCache::Answer::Missing:
            return std::nullopt;
        case FolderNameCache::Answer::Ambiguous:
            throw PlatformError(operation, windowsPath, ambiguousReason());
        case FolderNameCache::Answer::Unknown:
            break;
        }
    }
    const auto stamp = m_cache ? m_cache->settledStamp(folder.hostPath) : std::nullopt;
    HostDir dir(folder.hostPath);
    if (dir.openError() == ENOENT || dir.openError() == ENOTDIR)
        return std::nullopt;
    if (dir.openError() != 0)
        throw PlatformError::fromErrno(operation, windowsPath, dir.openError());
    FolderNameCache::Reading reading;
    std::optional<QString> match;
    HostDir::Entry entry;
    while (dir.next(entry)) {
        QString upper = upperName(entry.name);
        const bool matches = upper == wanted;
        if (stamp)
            reading.add(upper, entry.name);
        if (!matches)
            continue;
        if (match)
            throw PlatformError(operation, windowsPath, ambiguousReason());
        match = entry.name;
    }
    if (dir.readError() != 0)
        throw PlatformError::fromErrno(operation, windowsPath, dir.readError());
    if (stamp)
        m_cache->store(folder.hostPath, *stamp, std::move(reading));
    return match;
}

bool PathResolver::findSpeltAsStored(const ResolvedPath &root, const WinPath &path, const QString &operation,
                                     const QString &windowsPath, std::optional<ResolvedPath> &answer) const
{
    if (path.names.isEmpty())
        return false;
    // At most three UTF-8 bytes for each UTF-16 code unit, and a separator before each name.
    qsizetype longest = root.hostPath.size();
    for (const QString &name : path.names)
        longest += 1 + 3 * name.size();
    QByteArray hostPath;
    hostPath.reserve(longest);
    hostPath.append(QByteArrayView(root.hostPath));
    qsizetype folderSize = 0;
    for (const QString &name : path.names) {
        folderSize = hostPath.size();
        if (!hostPath.endsWith('/'))
            hostPath.append('/');
        hostPath.append(QByteArrayView(name.toUtf8()));
    }
    struct stat st {};
    if (::lstat(hostPath.constData(), &st) == 0) {
        answer = ResolvedPath{root.drive, hostPath, path.names};
        return true;
    }
    const int error = errno;
    // The walk would reach the same folder by the same names: only the last name is left to find.
    if (path.names.size() < 2)
        return false;
    ResolvedPath folder{root.drive, hostPath.first(folderSize), path.names.first(path.names.size() - 1)};
    if (::lstat(folder.hostPath.constData(), &st) != 0)
        return false;
    const auto stored = findAfterExactMiss(folder, path.names.last(), error, operation, windowsPath);
    answer = stored ? std::optional(child(folder, *stored)) : std::nullopt;
    return true;
}

std::optional<ResolvedPath> PathResolver::find(const WinPath &path, const QString &operation,
                                               const QString &windowsPath) const
{
    ResolvedPath found = root(path.drive, operation, windowsPath);
    // Most paths are spelt as stored: one lstat() then answers for every name on the way.
    if (std::optional<ResolvedPath> answer; findSpeltAsStored(found, path, operation, windowsPath, answer))
        return answer;
    for (const QString &name : path.names) {
        const auto stored = findName(found, name, operation, windowsPath);
        if (!stored)
            return std::nullopt;
        found = child(found, *stored);
    }
    return found;
}

ResolvedPath PathResolver::resolve(const WinPath &path, const QString &operation, const QString &windowsPath) const
{
    auto found = find(path, operation, windowsPath);
    if (!found)
        throw PlatformError::fromErrno(operation, windowsPath, ENOENT);
    return *std::move(found);
}

} // namespace platform
