#pragma once

#include "PathResolver.h"

#include <QString>

#include <cstddef>
#include <optional>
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

    // The hidden and system bits that the listing worked out for one of its entries, while the
    // search is in progress and its words are not forgotten; nullopt for anything else.
    [[nodiscard]] std::optional<int> keptHiddenAndSystem(const ResolvedPath &path) const;
    // Called when a file may have changed: the names go on, the words are no longer trusted.
    void forgetWords() noexcept { m_wordsKept = false; }

private:
    struct Listed
    {
        QString upper;
        QString name;
        int word = 0; // as the listing worked it out, read-only bit aside
    };
    [[nodiscard]] static bool listedLess(const Listed &a, const Listed &b);

    void listFolder(const ResolvedPath &folder, const QString &folderText, const QString &upperMask);
    void findOne(const PathResolver &resolver, const ResolvedPath &folder, const QString &mask,
                 const QString &pattern);
    void addDots(const ResolvedPath &folder, const QString &upperMask);
    [[nodiscard]] bool admits(int attributes) const noexcept;

    int m_filter = 0;
    QByteArray m_hostFolder;     // of a listing
    std::vector<QString> m_leading; // the dot entries, or the one name of a search without wildcards
    std::vector<Listed> m_listed; // in Wine's order
    std::size_t m_next = 0;
    bool m_wordsKept = false;
};

} // namespace platform
