#include "DirSearch.h"

#include "Attributes.h"
#include "FaultSeam.h"
#include "Wildcard.h"
#include "WinNames.h"

#include <algorithm>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

qsizetype lastSeparator(const QString &pattern)
{
    return std::max(pattern.lastIndexOf(u'\\'), pattern.lastIndexOf(u'/'));
}

// The folder part of a pattern: everything up to its last separator, or the drive ("C:*.GAU").
QString folderTextOf(const QString &pattern)
{
    const qsizetype separator = lastSeparator(pattern);
    if (separator >= 0)
        return pattern.left(separator + 1);
    return (pattern.size() >= 2 && pattern[1] == u':') ? pattern.left(2) : QString();
}

QString maskText(const QString &pattern, const QString &folder)
{
    const QString mask = pattern.mid(folder.size());
    return mask.isEmpty() ? u"*"_s : mask;
}

} // namespace

DirSearch::DirSearch(PathResolver &resolver, const QString &pattern, int attributeFilter)
    : m_filter(attributeFilter), m_folderText(folderTextOf(pattern))
{
    const ErrorContext context{Operation::List, m_folderText.isEmpty() ? pattern : m_folderText};
    checkFault(FileOp::List, context);
    const WinPath path = resolver.parse(m_folderText, context);
    m_folder = resolver.findFolder(path, context);
    if (!m_folder)
        return; // a folder that does not exist lists nothing
    m_upperMask = upperName(maskText(pattern, m_folderText));
    if (!path.names.isEmpty() && (m_filter & Attr::Directory)) {
        for (const QString &dot : {u"."_s, u".."_s}) {
            if (wildcardMatchUpper(m_upperMask, dot))
                m_dots.push_back(dot);
        }
    }
}

QString DirSearch::next()
{
    m_current = -1;
    if (m_nextDot < m_dots.size())
        return m_dots[m_nextDot++];
    if (!m_folder)
        return {};
    if (!m_read)
        read();
    while (m_nextEntry < m_order.size()) {
        const int index = m_order[m_nextEntry++];
        FolderEntry &entry = m_reading->entries()[std::size_t(index)];
        if (admits(entry)) {
            m_current = index;
            return entry.name;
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
    m_order = m_reading->order();
}

bool DirSearch::admits(FolderEntry &entry) const
{
    if (entry.removed || !wildcardMatchUpper(m_upperMask, entry.upper))
        return false;
    int error = 0;
    const bool listed = m_folder->listsEntry(entry, m_filter, error);
    // A file whose hidden and system bits cannot be read may be hidden: never listed as an ordinary one.
    if (error != 0)
        ErrorContext{Operation::ReadAttributes, m_folderText + entry.name}.fail(error);
    return listed;
}

} // namespace platform
