#include "DriveMap.h"

#include "WinNames.h"
#include "WinPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

bool isDriveEntry(const QString &name)
{
    return name.size() == 2 && startsWithDrive(name);
}

std::optional<QString> realFolder(const QString &path)
{
    char resolved[PATH_MAX];
    const QByteArray encoded = QFile::encodeName(path);
    if (!::realpath(encoded.constData(), resolved))
        return std::nullopt;
    struct stat st {};
    if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode) || ::access(resolved, R_OK | X_OK) != 0)
        return std::nullopt;
    return QFile::decodeName(resolved);
}

Drive driveFromEntry(const QFileInfo &entry, QChar letter)
{
    Drive drive{letter.toUpper(), {}, true};
    if (const auto folder = realFolder(entry.absoluteFilePath())) {
        drive.hostRoot = *folder;
    } else {
        // Listed all the same, as a drive without a medium is.
        drive.ready = false;
        drive.hostRoot = entry.isSymLink() ? entry.symLinkTarget() : entry.absoluteFilePath();
    }
    return drive;
}

// The part of hostPath below root, or nullopt when root does not cover it.
std::optional<QString> below(const QString &root, const QString &hostPath)
{
    if (root == u"/")
        return hostPath.mid(1);
    if (hostPath == root)
        return QString();
    if (hostPath.startsWith(root) && hostPath[root.size()] == u'/')
        return hostPath.mid(root.size() + 1);
    return std::nullopt;
}

// "FS98/GAUGES" -> "\FS98\GAUGES"; nullopt when a name could not be spoken as a Windows name.
std::optional<QString> windowsTail(const QString &relative)
{
    QString tail;
    for (const QString &name : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (!isReachableName(name))
            return std::nullopt;
        tail += u'\\' + name;
    }
    return tail.isEmpty() ? u"\\"_s : tail;
}

std::optional<QString> windowsPathVia(const Drive &drive, const QString &hostPath)
{
    const auto relative = below(drive.hostRoot, hostPath);
    if (!relative)
        return std::nullopt;
    const auto tail = windowsTail(*relative);
    if (!tail)
        return std::nullopt;
    return QString(drive.letter) + u':' + *tail;
}

// The process's current folder; empty when it cannot be known (deleted, or out of reach).
QString currentHostFolder()
{
    return QDir::currentPath();
}

// nullopt for a relative path while the current folder is unknown: taking it from "/" instead
// would name another folder.
std::optional<QString> cleanHostPath(const QString &hostPath)
{
    if (QDir::isAbsolutePath(hostPath))
        return QDir::cleanPath(hostPath);
    const QString current = currentHostFolder();
    if (current.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QDir(current).absoluteFilePath(hostPath));
}

Drive rootDrive(QChar letter)
{
    return Drive{letter, u"/"_s, true};
}

} // namespace

DriveMap DriveMap::fromEnvironment()
{
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return fromPrefix(prefix.isEmpty() ? QDir::homePath() + u"/.wine"_s : prefix);
}

DriveMap DriveMap::fromPrefix(const QString &prefixFolder)
{
    if (!QFileInfo(prefixFolder).isDir())
        return singleRoot();
    const QDir devices(prefixFolder + u"/dosdevices"_s);
    if (!devices.exists()) {
        const QFileInfo driveC(prefixFolder + u"/drive_c"_s);
        DriveMap map = singleRoot();
        // The registry may still be there.
        map.m_prefix = prefixFolder;
        // Wine recreates exactly these two links when it finds dosdevices/ missing.
        if (driveC.isDir())
            map.m_drives = {driveFromEntry(driveC, u'C'), rootDrive(u'Z')};
        return map;
    }
    DriveMap map;
    map.m_prefix = prefixFolder;
    const QFileInfoList entries = devices.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                        | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!isDriveEntry(entry.fileName()))
            continue;
        const Drive drive = driveFromEntry(entry, entry.fileName()[0]);
        if (!map.drive(drive.letter))
            map.m_drives.push_back(drive);
    }
    std::sort(map.m_drives.begin(), map.m_drives.end(),
              [](const Drive &a, const Drive &b) { return a.letter < b.letter; });
    if (map.m_drives.empty())
        map.m_drives.push_back(rootDrive(u'C'));
    return map;
}

DriveMap DriveMap::singleRoot()
{
    DriveMap map;
    map.m_drives.push_back(rootDrive(u'C'));
    return map;
}

const Drive *DriveMap::drive(QChar letter) const
{
    const QChar upper = letter.toUpper();
    const auto found = std::find_if(m_drives.begin(), m_drives.end(),
                                    [upper](const Drive &d) { return d.letter == upper; });
    return found == m_drives.end() ? nullptr : &*found;
}

std::optional<QString> DriveMap::toWindowsPath(const QString &hostPath) const
{
    const std::optional<QString> clean = cleanHostPath(hostPath);
    if (!clean)
        return std::nullopt;
    if (auto path = windowsPathOf(*clean))
        return path;
    // The drives' targets are stored with links resolved; the path may still hold some.
    const QString canonical = QFileInfo(hostPath).canonicalFilePath();
    return canonical.isEmpty() ? std::nullopt : windowsPathOf(canonical);
}

std::optional<QString> DriveMap::windowsPathOf(const QString &clean) const
{
    const Drive *best = nullptr;
    for (const Drive &d : m_drives) {
        if (d.ready && below(d.hostRoot, clean) && (!best || d.hostRoot.size() > best->hostRoot.size()))
            best = &d;
    }
    if (!best)
        return std::nullopt;
    return windowsPathVia(*best, clean);
}

QString DriveMap::currentFolder(QChar letter) const
{
    const QString root = QString(letter.toUpper()) + u":\\"_s;
    const Drive *d = drive(letter);
    const QString current = currentHostFolder();
    if (!d || !d->ready || current.isEmpty())
        return root;
    return windowsPathVia(*d, current).value_or(root);
}

QChar DriveMap::currentDrive() const
{
    const QString current = currentHostFolder();
    if (const auto windows = current.isEmpty() ? std::nullopt : toWindowsPath(current))
        return windows->at(0);
    if (drive(u'C') || m_drives.empty())
        return u'C';
    return m_drives.front().letter;
}

} // namespace platform
