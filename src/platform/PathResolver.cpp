#include "PathResolver.h"

#include "WinNames.h"
#include "WinPaths.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// A run over a large tree must not hold a descriptor for every folder it passed.
constexpr qsizetype kMostKept = 512;

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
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

// "C:\FS98\GAUGES": the path as spelt, the key of what a run keeps; `ends` receives where the key of
// each leading part of the path ends (the drive alone, then each name).
QString keyOf(const WinPath &path, std::vector<qsizetype> &ends)
{
    QString key = QString(path.drive) + u':';
    ends.assign(1, key.size());
    for (const QString &name : path.names) {
        key += u'\\';
        key += name;
        ends.push_back(key.size());
    }
    return key;
}

enum : int { kMissing = -1, kAmbiguous = -2 };

// The exact name first, else the one entry equal in upper case.
int matchIn(const FolderReading &reading, const QString &name)
{
    const std::vector<int> candidates = reading.withUpper(upperName(name));
    int exact = kMissing;
    for (const int index : candidates) {
        if (reading.entries()[std::size_t(index)].name != name)
            continue;
        if (exact != kMissing)
            return kAmbiguous; // two host names that are listed alike
        exact = index;
    }
    if (exact != kMissing)
        return exact;
    if (candidates.size() > 1)
        return kAmbiguous;
    return candidates.empty() ? kMissing : candidates.front();
}

} // namespace

WinPath PathResolver::parse(const QString &windowsPath, const ErrorContext &context) const
{
    WinPath path;
    QStringView rest(windowsPath);
    if (startsWithDrive(windowsPath)) {
        path.drive = windowsPath[0].toUpper();
        rest = rest.sliced(2);
    } else {
        if (windowsPath.size() >= 2 && isSeparator(windowsPath[0]) && isSeparator(windowsPath[1]))
            context.fail(u"Invalid name"_s);
        path.drive = m_drives.currentDrive();
    }
    if (!m_drives.drive(path.drive))
        context.fail(u"No such drive"_s);
    path.names.reserve(std::count_if(rest.begin(), rest.end(), isSeparator) + 1);
    if (rest.isEmpty() || !isSeparator(rest[0]))
        applyNames(path.names, QStringView(m_drives.currentFolder(path.drive)).sliced(2));
    applyNames(path.names, rest);
    return path;
}

std::shared_ptr<HostFolder> PathResolver::openRoot(QChar letter, const ErrorContext &context) const
{
    const Drive *drive = m_drives.drive(letter);
    if (!drive)
        context.fail(u"No such drive"_s);
    if (!drive->ready)
        context.fail(u"Drive not ready"_s);
    int error = 0;
    auto root = HostFolder::openHost(QFile::encodeName(drive->hostRoot), error);
    if (!root)
        context.fail(u"Drive not ready"_s);
    return root;
}

void PathResolver::keep(const QString &key, Kept kept)
{
    if (m_kept.size() >= kMostKept) {
        // Drop the older half; what is still in use elsewhere stays open there.
        std::vector<quint64> uses;
        uses.reserve(std::size_t(m_kept.size()));
        for (const Kept &k : std::as_const(m_kept))
            uses.push_back(k.lastUse);
        std::nth_element(uses.begin(), uses.begin() + qsizetype(uses.size() / 2), uses.end());
        const quint64 median = uses[uses.size() / 2];
        m_kept.removeIf([median](const auto &it) { return it.value().lastUse <= median; });
    }
    kept.lastUse = ++m_clock;
    // Each folder a run opens is kept here first; a listed file may hold it past what is kept.
    if (m_opened.size() >= m_pruneOpenedAt) {
        std::erase_if(m_opened, [](const std::weak_ptr<HostFolder> &folder) { return folder.expired(); });
        m_pruneOpenedAt = std::max<std::size_t>(2 * m_opened.size(), kMostKept);
    }
    m_opened.push_back(kept.folder);
    m_kept.insert(key, std::move(kept));
}

std::optional<FoundEntry> PathResolver::findIn(const std::shared_ptr<HostFolder> &folder, const QString &name,
                                               const ErrorContext &context)
{
    if (!isReachableName(name))
        return std::nullopt;
    int error = 0;
    auto reading = folder->kept(error);
    int match = reading ? matchIn(*reading, name) : kMissing;
    if (reading && match == kMissing) {
        // Trusted when it finds the name; a miss is checked against the folder as it is now.
        bool fresh = false;
        reading = folder->current(error, &fresh);
        if (reading && fresh)
            match = matchIn(*reading, name);
    }
    if (!reading) {
        if (error == ENOENT || error == ENOTDIR)
            return std::nullopt;
        context.fail(error);
    }
    if (match == kAmbiguous)
        context.fail(u"Ambiguous name"_s);
    if (match == kMissing)
        return std::nullopt;
    return FoundEntry{folder, std::move(reading), match};
}

std::shared_ptr<HostFolder> PathResolver::findFolder(const WinPath &path, const ErrorContext &context,
                                                     QStringList *storedNames)
{
    const Kept found = walk(path, context);
    if (storedNames)
        *storedNames = found.storedNames;
    return found.folder;
}

PathResolver::Kept PathResolver::walk(const WinPath &path, const ErrorContext &context)
{
    // The longest part of the path this run has found already.
    std::vector<qsizetype> ends;
    const QString key = keyOf(path, ends);
    qsizetype known = path.names.size();
    Kept found;
    for (; known >= 0; --known) {
        const auto it = m_kept.find(QString::fromRawData(key.constData(), ends[std::size_t(known)]));
        if (it != m_kept.end()) {
            it->lastUse = ++m_clock;
            found = *it;
            break;
        }
    }
    if (known < 0) {
        known = 0;
        found.folder = openRoot(path.drive, context);
        if (m_runDepth > 0)
            keep(key.left(ends.front()), found);
    }
    for (qsizetype i = known; i < path.names.size(); ++i) {
        const auto entry = findIn(found.folder, path.names[i], context);
        if (!entry)
            return {};
        int error = 0;
        auto child = HostFolder::openChild(*found.folder, entry->entry().hostName, error);
        if (!child) {
            if (error == ENOENT || error == ENOTDIR || error == ELOOP)
                return {};
            context.fail(error);
        }
        found.folder = std::move(child);
        found.storedNames.append(entry->entry().name);
        if (m_runDepth > 0)
            keep(key.left(ends[std::size_t(i + 1)]), found);
    }
    return found;
}

std::optional<FoundEntry> PathResolver::findEntry(const WinPath &path, const ErrorContext &context)
{
    if (path.names.isEmpty())
        return std::nullopt;
    WinPath folderPath{path.drive, path.names.first(path.names.size() - 1)};
    const auto folder = findFolder(folderPath, context);
    if (!folder)
        return std::nullopt;
    return findIn(folder, path.names.last(), context);
}

FoundEntry PathResolver::resolveEntry(const WinPath &path, const ErrorContext &context)
{
    auto found = findEntry(path, context);
    if (!found)
        context.fail(ENOENT);
    return *std::move(found);
}

void PathResolver::endRun()
{
    if (m_runDepth == 0 || --m_runDepth > 0)
        return;
    m_kept.clear();
    for (const std::weak_ptr<HostFolder> &opened : m_opened) {
        if (const auto folder = opened.lock())
            folder->release();
    }
    m_opened.clear();
    m_pruneOpenedAt = 0;
    m_ownChanges.clear();
}

void PathResolver::recordOwnChange(const FileIdentity &before, const FileIdentity &after)
{
    if (before != after)
        m_ownChanges.emplace_back(before, after);
}

bool PathResolver::isUnchanged(const FileIdentity &checked, const FileIdentity &now) const
{
    // Each own change leads from one state of a file to the next; the steps are bounded so that a
    // file changed back and forth cannot loop.
    FileIdentity state = checked;
    for (std::size_t step = 0; step <= m_ownChanges.size(); ++step) {
        if (state == now)
            return true;
        const auto next = std::find_if(m_ownChanges.begin(), m_ownChanges.end(),
                                       [&](const auto &change) { return change.first == state; });
        if (next == m_ownChanges.end())
            return false;
        state = next->second;
    }
    return false;
}

void PathResolver::endOperation()
{
    if (m_runDepth == 0)
        m_kept.clear();
}

} // namespace platform
