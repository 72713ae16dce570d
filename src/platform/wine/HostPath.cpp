/*
 * Turns host paths into absolute, cleaned forms and answers simple questions about the host file
 * system. cleanHostPath does the purely textual work. absoluteHostPath puts the current folder
 * from currentHostFolder in front of a relative path before cleaning it, and
 * requireAbsoluteHostPath turns its nullopt into a PlatformError. canonicalHostPath, isHostFolder
 * and hostNamesIn call realpath, stat and readdir, and report failure as an empty string, false or
 * no names rather than by throwing.
 */
#include "HostPath.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::wine {

std::string cleanHostPath(std::string_view path)
{
    if (path.empty())
        return {};
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> names;
    std::size_t start = 0;
    // The loop also runs at i == path.size(), so the last name, which has no '/' after it, is
    // taken too. Example: "a/./b/../c" gives a, then b, then ".." pops b, then c, so "a/c".
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string_view name = path.substr(start, i - start);
        start = i + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            // A ".." already kept is not popped, so "../../x" keeps both. In an absolute path an
            // unresolvable ".." is dropped: "/../a" gives "/a".
            if (!names.empty() && names.back() != "..")
                names.pop_back();
            else if (!absolute)
                names.push_back(name); // a relative path keeps what it cannot resolve
            continue;
        }
        names.push_back(name);
    }
    std::string clean = absolute ? "/" : "";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            clean += '/';
        clean += names[i];
    }
    // An empty result comes only from a relative path whose names all cancel, such as "a/.." or
    // "./", and it stands as ".".
    return clean.empty() ? std::string(".") : clean;
}

std::string currentHostFolder()
{
    // getcwd fails when the folder was deleted: its old path would name another folder, or none.
    std::vector<char> buffer(PATH_MAX);
    // ERANGE means the buffer is too small, so it doubles until the path fits; any other error
    // means the folder cannot be known.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    const std::string current(buffer.data());
    // A result without a leading '/' is no usable absolute path, so it counts as unknown.
    return current.starts_with('/') ? current : std::string();
}

std::string homeHostFolder()
{
    const char *home = std::getenv("HOME");
    // Example: HOME "/home/u/" gives "/home/u".
    return (home && *home) ? cleanHostPath(home) : std::string("/");
}

std::string requireAbsoluteHostPath(std::string_view path, std::u16string_view operation, std::u16string_view shown)
{
    std::optional<std::string> absolute = absoluteHostPath(path);
    if (!absolute)
        throw PlatformError(operation, shown, u"The current folder is gone, so a relative path names nothing");
    return std::move(*absolute);
}

std::optional<std::string> absoluteHostPath(std::string_view path)
{
    if (path.starts_with('/'))
        return cleanHostPath(path);
    const std::string current = currentHostFolder();
    if (current.empty())
        return std::nullopt;
    // Example: current "/home/u" and "../x" give "/home/u/../x", cleaned to "/home/x".
    return cleanHostPath(current + '/' + std::string(path));
}

std::string canonicalHostPath(const std::string &path)
{
    if (path.empty())
        return {};
    char resolved[PATH_MAX];
    // realpath fails when any part of the path does not exist, and that gives the empty string.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool isHostFolder(const std::string &path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> hostNamesIn(const std::string &folder)
{
    std::vector<std::string> names;
    // The unique_ptr closes the directory on every way out.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    // readdir gives no set order, so the names are sorted to make the result the same each time.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform::wine
