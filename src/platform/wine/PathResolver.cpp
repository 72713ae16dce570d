/*
 * Resolves Windows paths to host folders and entries. parse turns text into a WinPath; plain
 * drive-rooted paths take one pass, and any other path is applied name by name on top of the
 * drive's current folder. walk starts from the longest leading part already in m_kept, or else
 * from the drive root given by openRoot. It opens each further name through findIn and
 * HostFolder::openChild, and inside a run it stores every step with keep. endRun clears what the
 * run kept, releases each folder it opened that is still alive, and forgets the changes that
 * isUnchanged follows as a chain.
 */
#include "PathResolver.h"

#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <algorithm>

#include <cerrno>

namespace platform::wine {

namespace {

// A run over a large tree must not hold a descriptor for every folder it passed.
constexpr std::size_t kMostKept = 512;

void applyNames(WinPath &path, std::u16string_view text)
{
    applyPathNames(
        text, [&](std::u16string_view name) { path.append(name); },
        [&] {
            // The depth check keeps a ".." at the root from popping ends[0], the drive part.
            if (path.depth() > 0)
                path.dropLastName();
        });
}

// Negative, so they never clash with an entry index.
enum : int { kMissing = -1, kAmbiguous = -2 };

// The exact name first, else the one entry equal in upper case.
int matchIn(const FolderReading &reading, std::u16string_view name, std::u16string_view upper)
{
    int exact = kMissing;
    int alike = kMissing;
    int alikeCount = 0;
    // withUpper gives the entries whose upper-case name is `upper`. Example: with "Gauges" and
    // "GAUGES", "gauges" has no exact match and two alike, so it is kAmbiguous; "GAUGES" matches
    // exactly.
    for (const int index : reading.withUpper(upper)) {
        const FolderEntry &entry = reading.entries()[std::size_t(index)];
        if (entry.removed)
            continue;
        ++alikeCount;
        if (alike == kMissing)
            alike = index;
        if (entry.name != name)
            continue;
        if (exact != kMissing)
            return kAmbiguous; // two host names that are listed alike
        exact = index;
    }
    if (exact != kMissing)
        return exact;
    if (alikeCount > 1)
        return kAmbiguous;
    return alike;
}

} // namespace

void WinPath::append(std::u16string_view name)
{
    text += u'\\';
    text += name;
    // ends keeps each part's end, so key() and name() slice text without copying.
    ends.push_back(std::uint32_t(text.size()));
}

void WinPath::dropLastName()
{
    ends.pop_back();
    // After the pop, ends.back() is where the new last part ends. depth() must be above 0.
    text.resize(ends.back());
}

namespace {

// The usual path, "C:\FS98\GAUGES\": a drive, then names after single backslashes, none of them
// "." or "..", taken as it stands in one pass; false for any other, which is parsed name by name.
bool parseAsItStands(std::u16string_view windowsPath, WinPath &path)
{
    if (!startsWithDrive(windowsPath) || windowsPath.size() < 3 || windowsPath[2] != u'\\')
        return false;
    if (windowsPath.ends_with(u'\\') && windowsPath.size() > 3)
        windowsPath.remove_suffix(1);
    // A trailing backslash is dropped, and "C:\" becomes "C:", the drive with no names.
    path.text.assign(windowsPath.size() == 3 ? windowsPath.substr(0, 2) : windowsPath);
    path.text[0] = upperDriveLetter(path.text[0]);
    path.ends.reserve(std::size_t(std::count(path.text.begin(), path.text.end(), u'\\')) + 1);
    path.ends.assign(1, 2);
    const std::size_t size = path.text.size();
    // Example: "C:\FS98\GAUGES" gives ends {2, 7, 14}. When text is just "C:" the loop does not
    // run.
    for (std::size_t start = 3; start <= size && size > 2;) {
        std::size_t end = start;
        while (end < size && path.text[end] != u'\\' && path.text[end] != u'/')
            ++end;
        const std::u16string_view name = std::u16string_view(path.text).substr(start, end - start);
        // Any of these sends the path to the name-by-name parse in parse.
        if (name.empty() || name == u"." || name == u".." || (end < size && path.text[end] == u'/'))
            return false;
        path.ends.push_back(std::uint32_t(end));
        start = end + 1;
    }
    return true;
}

} // namespace

WinPath PathResolver::parse(std::u16string_view windowsPath, const ErrorContext &context) const
{
    WinPath path;
    if (parseAsItStands(windowsPath, path)) {
        if (!m_drives.drive(path.drive()))
            context.fail(u"No such drive");
        return path;
    }
    // parseAsItStands may have left part of a path behind.
    path = WinPath();
    std::u16string_view rest = windowsPath;
    char16_t drive = 0;
    if (startsWithDrive(windowsPath)) {
        drive = upperDriveLetter(windowsPath[0]);
        rest = rest.substr(2);
    } else {
        // Two leading separators, as in "\\server\share", are refused.
        if (windowsPath.size() >= 2 && isPathSeparator(windowsPath[0]) && isPathSeparator(windowsPath[1]))
            context.fail(u"Invalid name");
        drive = m_drives.currentDrive();
    }
    if (!m_drives.drive(drive))
        context.fail(u"No such drive");
    path.text.reserve(windowsPath.size() + 2);
    path.text = {drive, u':'};
    path.ends.reserve(std::size_t(std::count_if(rest.begin(), rest.end(), isPathSeparator)) + 2);
    path.ends.push_back(2);
    if (rest.empty() || !isPathSeparator(rest[0]))
        applyNames(path, std::u16string_view(m_drives.currentFolder(drive)).substr(2));
    applyNames(path, rest);
    return path;
}

std::shared_ptr<HostFolder> PathResolver::openRoot(char16_t letter, const ErrorContext &context) const
{
    const Drive *drive = m_drives.drive(letter);
    if (!drive)
        context.fail(u"No such drive");
    if (!drive->ready)
        context.fail(u"Drive not ready");
    int error = 0;
    auto root = HostFolder::openHost(drive->hostRoot, error);
    // The error from openHost is not passed on, so a root that cannot be opened reads as "Drive
    // not ready".
    if (!root)
        context.fail(u"Drive not ready");
    return root;
}

void PathResolver::keep(std::u16string_view key, Kept kept)
{
    if (m_kept.size() >= kMostKept) {
        // Drop the older half; what is still in use elsewhere stays open there.
        std::vector<std::uint64_t> uses;
        uses.reserve(m_kept.size());
        for (const auto &[path, k] : m_kept)
            uses.push_back(k.lastUse);
        std::nth_element(uses.begin(), uses.begin() + std::ptrdiff_t(uses.size() / 2), uses.end());
        const std::uint64_t median = uses[uses.size() / 2];
        // lastUse values come from ++m_clock, so the entries at or below the median are about
        // half: 257 of 512.
        std::erase_if(m_kept, [median](const auto &item) { return item.second.lastUse <= median; });
    }
    kept.lastUse = ++m_clock;
    // Each folder a run opens is kept here first; a listed file may hold it past what is kept.
    if (m_opened.size() >= m_pruneOpenedAt) {
        std::erase_if(m_opened, [](const std::weak_ptr<HostFolder> &folder) { return folder.expired(); });
        // Expired weak pointers are pruned only at this threshold, which becomes twice the
        // survivors but at least kMostKept. The first call finds 0 and sets it to 512.
        m_pruneOpenedAt = std::max<std::size_t>(2 * m_opened.size(), kMostKept);
    }
    // It is held weakly, so endRun can release it even after m_kept dropped it, without keeping it
    // open here.
    m_opened.push_back(kept.folder);
    m_kept.insert_or_assign(std::u16string(key), std::move(kept));
}

std::optional<FoundEntry> PathResolver::findIn(const std::shared_ptr<HostFolder> &folder, std::u16string_view name,
                                               const ErrorContext &context)
{
    if (!isReachableName(name))
        return std::nullopt;
    // m_upper is reused so that each lookup does not allocate.
    upperNameInto(name, m_upper);
    int error = 0;
    auto reading = folder->kept(error);
    int match = reading ? matchIn(*reading, name, m_upper) : kMissing;
    if (reading && match == kMissing) {
        // Trusted when it finds the name; a miss is checked against the folder as it is now.
        bool fresh = false;
        reading = folder->current(error, &fresh);
        // Only a fresh reading can differ from the kept one, so it alone is matched again.
        if (reading && fresh)
            match = matchIn(*reading, name, m_upper);
    }
    if (!reading) {
        // The folder itself went away or is no folder, so the name is missing rather than failing.
        if (error == ENOENT || error == ENOTDIR)
            return std::nullopt;
        context.fail(error);
    }
    if (match == kAmbiguous)
        context.fail(u"Ambiguous name");
    if (match == kMissing)
        return std::nullopt;
    // The reading is held with the folder, so entry() stays valid.
    return FoundEntry{folder, std::move(reading), match};
}

std::shared_ptr<HostFolder> PathResolver::findFolder(const WinPath &path, const ErrorContext &context,
                                                     std::u16string *storedPath)
{
    Kept found = walk(path, path.depth(), context, storedPath != nullptr);
    if (storedPath)
        *storedPath = found.storedPath ? *found.storedPath : std::u16string();
    return std::move(found.folder);
}

PathResolver::Kept PathResolver::walk(const WinPath &path, std::size_t depth, const ErrorContext &context,
                                      bool wantStoredPath)
{
    // The longest part of the path this run has found already.
    std::ptrdiff_t known = m_kept.empty() ? -1 : std::ptrdiff_t(depth);
    Kept found;
    for (; known >= 0; --known) {
        const auto it = m_kept.find(path.key(std::size_t(known)));
        if (it != m_kept.end()) {
            it->second.lastUse = ++m_clock;
            found = it->second;
            break;
        }
    }
    const bool keeping = m_runDepth > 0;
    // Kept entries carry their stored path, so it is built for every step inside a run.
    const bool naming = keeping || wantStoredPath;
    if (known < 0) {
        known = 0;
        found.folder = openRoot(path.drive(), context);
        if (naming)
            found.storedPath = std::make_shared<const std::u16string>();
        if (keeping)
            keep(path.key(0), found);
    }
    for (std::size_t i = std::size_t(known); i < depth; ++i) {
        const auto entry = findIn(found.folder, path.name(i), context);
        // An empty Kept has a null folder, which findFolder returns as nullptr.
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
        if (naming) {
            // Each step gets a new string, because kept entries share the ones before it. Example:
            // "FS98" and entry "GAUGES" give "FS98\GAUGES".
            auto stored = std::make_shared<std::u16string>(found.storedPath ? *found.storedPath : std::u16string());
            if (!stored->empty())
                *stored += u'\\';
            *stored += entry->entry().name;
            found.storedPath = std::move(stored);
        }
        if (keeping)
            keep(path.key(i + 1), found);
    }
    return found;
}

std::optional<FoundEntry> PathResolver::findEntry(const WinPath &path, const ErrorContext &context)
{
    if (path.depth() == 0)
        return std::nullopt;
    // Walks to the parent folder, then looks up the last name in it.
    const auto folder = walk(path, path.depth() - 1, context, false).folder;
    if (!folder)
        return std::nullopt;
    return findIn(folder, path.name(path.depth() - 1), context);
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
    // Only the outermost endRun goes on; one without a run does nothing.
    if (m_runDepth == 0 || --m_runDepth > 0)
        return;
    m_kept.clear();
    for (const std::weak_ptr<HostFolder> &opened : m_opened) {
        if (const auto folder = opened.lock())
            folder->release();
    }
    m_opened.clear();
    // Resets the threshold, so the next run's first keep sets it anew.
    m_pruneOpenedAt = 0;
    m_ownChanges.clear();
}

void PathResolver::recordOwnChange(const FileIdentity &before, const FileIdentity &after)
{
    // A change that leaves the identity the same is not recorded.
    if (before != after)
        m_ownChanges.emplace_back(before, after);
}

bool PathResolver::isUnchanged(const FileIdentity &checked, const FileIdentity &now) const
{
    // Each own change leads from one state of a file to the next; the steps are bounded so that a
    // file changed back and forth cannot loop.
    FileIdentity state = checked;
    // Each step follows the first change recorded from the current state. Example: with changes
    // A→B and B→C, checked A and now C go A, B, C and give true.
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
    // Outside a run nothing outlives one operation.
    if (m_runDepth == 0)
        m_kept.clear();
}

} // namespace platform::wine
