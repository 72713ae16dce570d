#pragma once

#include "PathResolver.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

// The program's one directory search, started anew for each search: it keeps its storage from one to
// the next. The folder is opened when it starts, so that one that cannot be opened fails there; its
// entries are read (or taken from this run's reading) when the first name past the dot entries is
// asked for, in Wine's order. Many searches only want to know whether a folder yields anything, and
// "." answers that without reading it.
class DirSearch
{
public:
    DirSearch() = default;
    DirSearch(const DirSearch &) = delete;
    DirSearch &operator=(const DirSearch &) = delete;

    // Starts a search, abandoning the one in progress. See WinFileSystem::findFirst for the pattern
    // and the filter.
    void start(PathResolver &resolver, std::u16string_view pattern, int attributeFilter);
    // Ends the search in progress: nothing more is listed, and its folder is let go of.
    void end();

    // The next name, or the empty text at the end. Throws when the folder's entries cannot be read.
    std::u16string next();

    // The entry of the name next() returned last; nullopt for a dot entry, or at the end.
    [[nodiscard]] std::optional<FoundEntry> current() const;
    // The folder part of the pattern, as given ("C:\FS98\GAUGES\").
    [[nodiscard]] const std::u16string &folderText() const noexcept { return m_folderText; }

private:
    void read();
    [[nodiscard]] bool admits(FolderEntry &entry) const;

    int m_filter = 0;
    std::u16string m_folderText;
    std::u16string m_upperMask;
    std::shared_ptr<HostFolder> m_folder;
    std::shared_ptr<FolderReading> m_reading;
    std::array<std::u16string_view, 2> m_dots; // "." and "..", those the pattern admits
    std::size_t m_dotCount = 0;
    std::size_t m_nextDot = 0;
    std::vector<int> m_order; // the reading's order when the search read it
    std::size_t m_nextEntry = 0;
    int m_current = -1;
    bool m_read = false;
};

} // namespace platform::wine
