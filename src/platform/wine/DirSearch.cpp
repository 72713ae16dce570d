#include "DirSearch.h"

#include "platform/Attributes.h"
#include "platform/FaultSeam.h"
#include "platform/Wildcard.h"
#include "platform/WinNames.h"

#include <algorithm>

#include <cerrno>

namespace platform::wine {

namespace {

// The folder part of a pattern: everything up to its last separator, or the drive ("C:*.GAU").
std::u16string_view folderTextOf(std::u16string_view pattern)
{
    const std::size_t separator = pattern.find_last_of(u"\\/");
    if (separator != std::u16string_view::npos)
        return pattern.substr(0, separator + 1);
    return (pattern.size() >= 2 && pattern[1] == u':') ? pattern.substr(0, 2) : std::u16string_view();
}

std::u16string_view maskText(std::u16string_view pattern, std::u16string_view folder)
{
    const std::u16string_view mask = pattern.substr(folder.size());
    return mask.empty() ? std::u16string_view(u"*") : mask;
}

} // namespace

void DirSearch::start(PathResolver &resolver, std::u16string_view pattern, int attributeFilter)
{
    end();
    m_filter = attributeFilter;
    m_folderText.assign(folderTextOf(pattern));
    const ErrorContext context{Operation::List, m_folderText.empty() ? pattern : std::u16string_view(m_folderText)};
    checkFault(FileOp::List, context);
    const WinPath path = resolver.parse(m_folderText, context);
    m_folder = resolver.findFolder(path, context);
    if (!m_folder)
        return; // a folder that does not exist lists nothing
    upperNameInto(maskText(pattern, m_folderText), m_upperMask);
    if (path.depth() > 0 && (m_filter & Attr::Directory)) {
        for (const std::u16string_view dot : {std::u16string_view(u"."), std::u16string_view(u"..")}) {
            if (wildcardMatchUpper(m_upperMask, dot))
                m_dots[m_dotCount++] = dot;
        }
    }
}

void DirSearch::end()
{
    m_folder.reset();
    m_reading.reset();
    m_dotCount = 0;
    m_nextDot = 0;
    m_order.clear();
    m_nextEntry = 0;
    m_current = -1;
    m_read = false;
}

std::u16string DirSearch::next()
{
    m_current = -1;
    if (m_nextDot < m_dotCount)
        return std::u16string(m_dots[m_nextDot++]);
    if (!m_folder)
        return {};
    if (!m_read)
        read();
    while (m_nextEntry < m_order.size()) {
        const int index = m_order[m_nextEntry++];
        FolderEntry &entry = m_reading->entries()[std::size_t(index)];
        if (admits(entry)) {
            m_current = index;
            return std::u16string(entry.name);
        }
    }
    return {};
}

std::optional<FoundEntry> DirSearch::current() const
{
    if (m_current < 0)
        return std::nullopt;
    return FoundEntry{m_folder, m_reading, m_current};
}

void DirSearch::read()
{
    m_read = true;
    // Within a run a folder is read once: its listing is what this run read of it.
    int error = 0;
    m_reading = m_folder->kept(error);
    if (!m_reading) {
        if (error == ENOENT)
            return; // gone since it was opened: nothing to list
        ErrorContext{Operation::List, m_folderText}.fail(error);
    }
    const std::vector<int> &order = m_reading->order();
    m_order.assign(order.begin(), order.end());
}

bool DirSearch::admits(FolderEntry &entry) const
{
    if (entry.removed || !wildcardMatchUpper(m_upperMask, entry.upper))
        return false;
    int error = 0;
    const bool listed = m_folder->listsEntry(entry, m_filter, error);
    // A file whose hidden and system bits cannot be read may be hidden: never listed as an ordinary one.
    if (error != 0) {
        const std::u16string path = m_folderText + std::u16string(entry.name);
        ErrorContext{Operation::ReadAttributes, path}.fail(error);
    }
    return listed;
}

} // namespace platform::wine
