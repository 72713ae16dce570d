/*
 * Finds the Wine prefixes below a home folder and picks those whose registry records the
 * installation. frontEndPrefixes gathers candidate folders from fixed places under home and from
 * every Steam library's compatdata, then drops any candidate that resolves to a real path already
 * seen. prefixesRecordingInstallation loads each candidate's registry, keeps those that record the
 * installation folder, and orders them by when system.reg last changed, newest first. A
 * PlatformError while looking at one prefix does not end the search: it becomes a passedOver note
 * built by passedOverNote, and the next prefix is tried.
 */
#include "PrefixSearch.h"

#include "HostPath.h"
#include "SteamLibraries.h"
#include "WineRegistry.h"

#include "install/Installation.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>

namespace platform::wine {

namespace {

// The folders directly inside `folder`, links to folders included, sorted by name; names starting
// with a dot are left out.
std::vector<std::string> subfolders(const std::string &folder)
{
    // Pairs compare by the UTF-16 name first, so sorting puts the folders in name order rather
    // than byte order of the host path.
    std::vector<std::pair<std::u16string, std::string>> found; // sorted by the name as text
    for (const std::string &name : hostNamesIn(folder)) {
        const std::string path = folder + '/' + name;
        if (!name.starts_with('.') && isHostFolder(path))
            found.emplace_back(fromUtf8(name), path);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto &[name, path] : found)
        paths.push_back(std::move(path));
    return paths;
}

// When the prefix's system.reg last changed, to the millisecond; -1 when it cannot be told.
std::int64_t registryChanged(const std::string &prefixFolder)
{
    struct stat st {};
    if (::stat((prefixFolder + "/system.reg").c_str(), &st) != 0)
        return -1;
    // Seconds and nanoseconds are folded into milliseconds, truncating, e.g. tv_sec 5 and tv_nsec
    // 2,500,000 give 5002.
    return std::int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

} // namespace

std::vector<std::string> frontEndPrefixes(const std::string &home, std::vector<std::u16string> &passedOver)
{
    std::vector<std::string> candidates;
    for (const char *place : {"/Games", "/.local/share/bottles/bottles", "/.PlayOnLinux/wineprefix"}) {
        for (std::string &folder : subfolders(home + place))
            candidates.push_back(std::move(folder));
    }
    for (const std::string &library : steamLibraries(home, passedOver)) {
        for (const std::string &game : subfolders(library + "/steamapps/compatdata")) {
            if (isHostFolder(game + "/pfx"))
                candidates.push_back(game + "/pfx");
        }
    }
    // A prefix reached twice, through a link, is one prefix.
    std::vector<std::string> prefixes;
    std::unordered_set<std::string> seen;
    for (const std::string &candidate : candidates) {
        // A candidate whose real path comes back empty is skipped; of two that share a real path,
        // only the first met is kept.
        const std::string real = canonicalHostPath(candidate);
        if (real.empty() || !seen.insert(real).second)
            continue;
        // The path is kept as it was found, not in its resolved form, so a prefix reached through
        // a link is reported under that link.
        prefixes.push_back(candidate);
    }
    return prefixes;
}

bool recordsInstallation(const std::string &prefixFolder)
{
    return !GauModule::GetFS98Path(WineRegistry::load(prefixFolder)).empty();
}

std::vector<std::string> prefixesRecordingInstallation(const std::string &home,
                                                       std::vector<std::u16string> &passedOver)
{
    std::vector<std::pair<std::string, std::int64_t>> recording;
    for (const std::string &prefix : frontEndPrefixes(home, passedOver)) {
        try {
            // Catching per prefix means one unreadable registry only adds a note, and the
            // remaining prefixes are still examined; other exception types are not caught here.
            if (recordsInstallation(prefix))
                recording.emplace_back(prefix, registryChanged(prefix));
        } catch (const PlatformError &error) {
            passedOver.push_back(passedOverNote(prefix, error.message()));
        }
    }
    // Newest first; stable_sort keeps equal times in the order looked at, and a prefix whose time
    // could not be told (-1) sorts after every known time.
    std::stable_sort(recording.begin(), recording.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    std::vector<std::string> prefixes;
    for (auto &entry : recording)
        prefixes.push_back(std::move(entry.first));
    return prefixes;
}

std::u16string passedOverNote(const std::string &prefixFolder, std::u16string_view failure)
{
    return u"passed over the Wine prefix " + fromUtf8(prefixFolder) + u": " + std::u16string(failure);
}

} // namespace platform::wine
