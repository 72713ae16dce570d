#include "DirSearch.h"

#include "Attributes.h"
#include "FaultSeam.h"
#include "HostAttributes.h"
#include "HostDir.h"
#include "PlatformError.h"
#include "Wildcard.h"
#include "WinNames.h"

#include <algorithm>

#include <cerrno>

namespace platform {

namespace {

const QString &listOperation()
{
    static const QString operation = QStringLiteral("list");
    return operation;
}

qsizetype lastSeparator(const QString &pattern)
{
    return std::max(pattern.lastIndexOf(u'\\'), pattern.lastIndexOf(u'/'));
}

// The folder part of a pattern: everything up to its last separator, or the drive ("C:*.GAU").
QString folderText(const QString &pattern)
{
    const qsizetype separator = lastSeparator(pattern);
    if (separator >= 0)
        return pattern.left(separator + 1);
    return (pattern.size() >= 2 && pattern[1] == u':') ? pattern.left(2) : QString();
}

QString maskText(const QString &pattern, const QString &folder)
{
    const QString mask = pattern.mid(folder.size());
    return mask.isEmpty() ? QStringLiteral("*") : mask;
}

bool hasWildcard(const QString &mask)
{
    return mask.contains(u'*') || mask.contains(u'?');
}

// A mask that no Windows name can match (a name never holds these characters).
bool matchesNothing(const QString &mask)
{
    QString plain = mask;
    plain.remove(u'*').remove(u'?');
    return !plain.isEmpty() && !isValidWindowsName(plain);
}

} // namespace

DirSearch::DirSearch(const PathResolver &resolver, const QString &pattern, int attributeFilter)
    : m_filter(attributeFilter)
{
    const QString folder = folderText(pattern);
    const QString mask = maskText(pattern, folder);
    checkFault(FileOp::List, listOperation(), folder.isEmpty() ? pattern : folder);
    const auto found = resolver.find(resolver.parse(folder, listOperation()), listOperation(), folder);
    if (!found || matchesNothing(mask))
        return; // a folder that does not exist lists nothing
    if (hasWildcard(mask) || mask == u"." || mask == u"..")
        openFolder(*found, folder, upperName(mask));
    else
        findOne(resolver, *found, mask, pattern);
}

DirSearch::~DirSearch() = default;

QString DirSearch::next()
{
    if (m_next < m_leading.size())
        return m_leading[m_next++];
    if (m_dir)
        readEntries();
    const std::size_t index = m_next - m_leading.size();
    if (index >= m_listed.size()) {
        m_wordsKept = false; // the search is over: its words could only grow stale
        return {};
    }
    ++m_next;
    return m_listed[index].name;
}

bool DirSearch::listedLess(const Listed &a, const Listed &b)
{
    const int upper = QStringView(a.upper).compare(QStringView(b.upper), Qt::CaseSensitive); // code units
    return upper != 0 ? upper < 0 : codeUnitLess(a.name, b.name);
}

std::optional<int> DirSearch::keptHiddenAndSystem(const ResolvedPath &path) const
{
    if (!m_wordsKept || path.atRoot())
        return std::nullopt;
    const QString name = path.lastName();
    if (PathResolver::hostChild(m_hostFolder, name.toUtf8()) != path.hostPath)
        return std::nullopt;
    const Listed key{upperName(name), name};
    const auto it = std::lower_bound(m_listed.cbegin(), m_listed.cend(), key, listedLess);
    if (it == m_listed.cend() || it->name != name)
        return std::nullopt;
    return it->word & (Attr::Hidden | Attr::System);
}

bool DirSearch::admits(int attributes) const noexcept
{
    if (attributes & (Attr::Hidden | Attr::System))
        return false;
    return !(attributes & Attr::Directory) || (m_filter & Attr::Directory);
}

void DirSearch::addDots(const ResolvedPath &folder, const QString &upperMask)
{
    if (folder.atRoot() || !(m_filter & Attr::Directory))
        return;
    for (const QString &dot : {QStringLiteral("."), QStringLiteral("..")}) {
        if (wildcardMatchUpper(upperMask, dot))
            m_leading.push_back(dot);
    }
}

void DirSearch::openFolder(const ResolvedPath &folder, const QString &folderText, QString upperMask)
{
    auto dir = std::make_unique<HostDir>(folder.hostPath);
    if (dir->openError() == ENOENT || dir->openError() == ENOTDIR)
        return; // gone since it was found, or a file: nothing to list
    if (dir->openError() != 0)
        throw PlatformError::fromErrno(listOperation(), folderText, dir->openError());
    addDots(folder, upperMask);
    m_hostFolder = folder.hostPath;
    m_folderText = folderText;
    m_upperMask = std::move(upperMask);
    m_dir = std::move(dir);
}

void DirSearch::readEntries()
{
    const std::unique_ptr<HostDir> dir = std::move(m_dir); // read once, even when the reading fails
    std::vector<Listed> listed;
    HostDir::Entry entry;
    while (dir->next(entry)) {
        QString upper = upperName(entry.name);
        if (!wildcardMatchUpper(m_upperMask, upper))
            continue;
        const auto attributes =
            listingAttributes(PathResolver::hostChild(m_hostFolder, entry.hostName), entry.name, entry.type);
        if (attributes && admits(*attributes))
            listed.push_back(Listed{std::move(upper), std::move(entry.name), *attributes});
    }
    if (dir->readError() != 0)
        throw PlatformError::fromErrno(listOperation(), m_folderText, dir->readError());
    std::sort(listed.begin(), listed.end(), listedLess);
    m_listed = std::move(listed);
    m_wordsKept = true;
}

void DirSearch::findOne(const PathResolver &resolver, const ResolvedPath &folder, const QString &mask,
                        const QString &pattern)
{
    // Without wildcards the search names one entry: look it up instead of reading the folder.
    const auto stored = resolver.findName(folder, mask, listOperation(), pattern);
    if (!stored)
        return;
    const ResolvedPath path = PathResolver::child(folder, *stored);
    int error = 0;
    const auto attributes = hostAttributes(path.hostPath, *stored, error);
    if (attributes && admits(*attributes))
        m_leading.push_back(*stored);
}

} // namespace platform
