#pragma once

#include "PathResolver.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace platform {

// One directory search, run whole when it starts: the folder is read once, the matching names are
// sorted once into Wine's order, and next() hands them out.
class DirSearch
{
public:
    // See WinFileSystem::findFirst for the pattern and the filter.
    DirSearch(const PathResolver &resolver, const QString &pattern, int attributeFilter);

    // The next name, or the empty text at the end.
    QString next();

private:
    struct Listed
    {
        QString upper;
        QString name;
    };

    void listFolder(const ResolvedPath &folder, const QString &folderText, const QString &upperMask);
    void findOne(const PathResolver &resolver, const ResolvedPath &folder, const QString &mask,
                 const QString &pattern);
    void addDots(const ResolvedPath &folder, const QString &upperMask);
    [[nodiscard]] bool admits(int attributes) const noexcept;

    int m_filter = 0;
    std::vector<QString> m_names;
    std::size_t m_next = 0;
};

} // namespace platform
