/*
 * Builds a Wine prefix's drive table and maps host paths onto it. fromPrefix turns each
 * "<letter>:" entry of dosdevices/ into a Drive: a readable folder makes a ready drive, and
 * anything else is kept but not ready. The first entry listed for a letter wins, and the table
 * ends up sorted by letter. toWindowsPath tries the absolute path and then its canonical form.
 * windowsPathOf picks the ready drive with the longest covering root, and windowsTail spells each
 * host name as a Windows name, refusing one Windows could not reach. The current drive and folder
 * are both derived from the host's current folder.
 */
#include "DriveMap.h"

#include "HostNames.h"
#include "HostPath.h"

#include "platform/Text.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wine {

namespace {

bool isDriveEntry(std::string_view name)
{
    // Only two-byte names qualify, so a device entry such as "d::" does not. The ASCII check keeps
    // the byte-to-char16_t cast exact.
    return name.size() == 2 && static_cast<unsigned char>(name[0]) < 0x80
           && startsWithDrive(std::u16string{char16_t(name[0]), char16_t(name[1])});
}

std::optional<std::string> realFolder(const std::string &path)
{
    const std::string resolved = canonicalHostPath(path);
    if (resolved.empty())
        return std::nullopt;
    struct stat st {};
    // stat follows links, so a link to a folder passes. The folder must also be readable and
    // searchable to serve as a drive.
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(resolved.c_str(), R_OK | X_OK) != 0)
        return std::nullopt;
    return resolved;
}

// Where a link points, made absolute from the link's folder; empty when it is no link.
std::string linkTarget(const std::string &folder, const std::string &link)
{
    std::vector<char> target(PATH_MAX);
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    // readlink returns -1 for something that is no link, and it writes no NUL, so only `length`
    // bytes are used.
    if (length <= 0)
        return {};
    const std::string text(target.data(), std::size_t(length));
    // A relative target such as "../drive_c" is joined to the dosdevices folder before being
    // passed through cleanHostPath.
    return cleanHostPath(text.starts_with('/') ? text : folder + '/' + text);
}

// An entry "<letter>:" of dosdevices/, by its absolute path.
Drive driveFromEntry(const std::string &folder, const std::string &entry, char16_t letter)
{
    Drive drive{upperDriveLetter(letter), {}, true};
    if (const auto real = realFolder(entry)) {
        drive.hostRoot = *real;
    } else {
        // Listed all the same, as a drive without a medium is.
        drive.ready = false;
        const std::string target = linkTarget(folder, entry);
        // A drive that is not ready keeps its target or its own entry path as its root;
        // windowsPathOf never maps paths through it.
        drive.hostRoot = target.empty() ? entry : target;
    }
    return drive;
}

// The part of hostPath below root, or nullopt when root does not cover it.
std::optional<std::string_view> below(const std::string &root, std::string_view hostPath)
{
    // The root "/" covers every absolute path: "/home/u" leaves "home/u".
    if (root == "/")
        return hostPath.substr(1);
    if (hostPath == root)
        return std::string_view();
    // The separator check keeps "/a/bc" from counting as below "/a/b".
    if (hostPath.starts_with(root) && hostPath.size() > root.size() && hostPath[root.size()] == '/')
        return hostPath.substr(root.size() + 1);
    return std::nullopt;
}

// "FS98/GAUGES" -> "\FS98\GAUGES"; nullopt when a name could not be spoken as a Windows name.
std::optional<std::u16string> windowsTail(std::string_view relative)
{
    std::u16string tail;
    std::size_t start = 0;
    // Running i up to size() handles the last name at the end, and empty names from doubled
    // slashes are skipped. "FS98//GAUGES" gives "\FS98\GAUGES".
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '/')
            continue;
        const std::string_view hostName = relative.substr(start, i - start);
        start = i + 1;
        if (hostName.empty())
            continue;
        const std::u16string name = listedName(hostName);
        if (!isReachableName(name))
            return std::nullopt;
        tail += u'\\';
        tail += name;
    }
    // The drive's root itself gives "\", so the result reads "C:\".
    return tail.empty() ? std::u16string(u"\\") : tail;
}

std::optional<std::u16string> windowsPathVia(const Drive &drive, std::string_view hostPath)
{
    const auto relative = below(drive.hostRoot, hostPath);
    if (!relative)
        return std::nullopt;
    const auto tail = windowsTail(*relative);
    if (!tail)
        return std::nullopt;
    return std::u16string{drive.letter, u':'} + *tail;
}

Drive rootDrive(char16_t letter)
{
    return Drive{letter, "/", true};
}

} // namespace

DriveMap DriveMap::fromEnvironment()
{
    const char *prefix = std::getenv("WINEPREFIX");
    // An empty WINEPREFIX counts as unset.
    return fromPrefix((prefix && *prefix) ? std::string(prefix) : homeHostFolder() + "/.wine");
}

DriveMap DriveMap::fromPrefix(const std::string &prefixFolder)
{
    if (!isHostFolder(prefixFolder))
        return singleRoot();
    // Entries are named by absolute paths, as the drives' targets are kept.
    const std::string prefix = absoluteHostPath(prefixFolder).value_or(prefixFolder);
    const std::string devices = prefix + "/dosdevices";
    if (!isHostFolder(devices)) {
        const std::string driveC = prefix + "/drive_c";
        DriveMap map = singleRoot();
        // The registry may still be there.
        map.m_prefix = prefixFolder;
        // Wine recreates exactly these two links when it finds dosdevices/ missing.
        if (isHostFolder(driveC))
            map.m_drives = {driveFromEntry(prefix, driveC, u'C'), rootDrive(u'Z')};
        return map;
    }
    DriveMap map;
    map.m_prefix = prefixFolder;
    for (const std::string &name : hostNamesIn(devices)) {
        if (!isDriveEntry(name))
            continue;
        const Drive drive = driveFromEntry(devices, devices + '/' + name, char16_t(name[0]));
        // "c:" and "C:" name the same drive; the one listed first is kept.
        if (!map.drive(drive.letter))
            map.m_drives.push_back(drive);
    }
    std::sort(map.m_drives.begin(), map.m_drives.end(),
              [](const Drive &a, const Drive &b) { return a.letter < b.letter; });
    // A dosdevices/ with no drive entries still yields one drive, C: for "/".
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

const Drive *DriveMap::drive(char16_t letter) const
{
    const char16_t upper = upperDriveLetter(letter);
    const auto found = std::find_if(m_drives.begin(), m_drives.end(),
                                    [upper](const Drive &d) { return d.letter == upper; });
    return found == m_drives.end() ? nullptr : &*found;
}

std::optional<std::u16string> DriveMap::toWindowsPath(const std::string &hostPath) const
{
    // A relative path while the current folder is unknown names nothing: "/" must not stand in.
    const std::optional<std::string> clean = absoluteHostPath(hostPath);
    if (!clean)
        return std::nullopt;
    if (auto path = windowsPathOf(*clean))
        return path;
    // The drives' targets are stored with links resolved; the path may still hold some.
    const std::string canonical = canonicalHostPath(hostPath);
    return canonical.empty() ? std::nullopt : windowsPathOf(canonical);
}

std::optional<std::u16string> DriveMap::windowsPathOf(const std::string &clean) const
{
    const Drive *best = nullptr;
    for (const Drive &d : m_drives) {
        // With Z: on "/" and C: on "/home/u/.wine/drive_c", a path under drive_c is covered by
        // both. C: wins because its root is longer.
        if (d.ready && below(d.hostRoot, clean) && (!best || d.hostRoot.size() > best->hostRoot.size()))
            best = &d;
    }
    if (!best)
        return std::nullopt;
    return windowsPathVia(*best, clean);
}

std::u16string DriveMap::currentFolder(char16_t letter) const
{
    const std::u16string root{upperDriveLetter(letter), u':', u'\\'};
    const Drive *d = drive(letter);
    const std::string current = currentHostFolder();
    // An unknown or not-ready drive, or an unknown host folder, gives the drive's root.
    if (!d || !d->ready || current.empty())
        return root;
    return windowsPathVia(*d, current).value_or(root);
}

char16_t DriveMap::currentDrive() const
{
    const std::string current = currentHostFolder();
    // A mapped path starts with its drive letter, as in "C:\...".
    if (const auto windows = current.empty() ? std::nullopt : toWindowsPath(current))
        return windows->front();
    if (drive(u'C') || m_drives.empty())
        return u'C';
    // Drives are sorted, so this is the lowest letter present.
    return m_drives.front().letter;
}

} // namespace platform::wine
