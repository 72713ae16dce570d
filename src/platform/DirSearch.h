#pragma once

#include "PathResolver.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class HostDir;

// One directory search: the folder is opened when it starts, so that one that cannot be read fails
// there, and its entries are read, sorted once into Wine's order and handed out by next() when the
// first name past the dot entries is asked for. Many searches only want to know whether a folder
// yields anything, and "." answers that without reading it.
class DirSearch
{
public:
    // See WinFileSystem::findFirst for the pattern and the filter.
    DirSearch(const PathResolver &resolver, const QString &pattern, int attributeFilter);

    DirSearch(const DirSearch &) = delete;
    DirSearch &operator=(const DirSearch &) = delete;
    ~DirSearch();

    // The next name, or the empty text at the end. Throws when the folder's entries cannot be read.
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

    void openFolder(const ResolvedPath &folder, const QString &folderText, QString upperMask);
    void readEntries();
    void findOne(const PathResolver &resolver, const ResolvedPath &folder, const QString &mask,
                 const QString &pattern);
    void addDots(const ResolvedPath &folder, const QString &upperMask);
    [[nodiscard]] bool admits(int attributes) const noexcept;

    int m_filter = 0;
    QByteArray m_hostFolder;         // of a listing
    QString m_folderText;            // for its failures
    QString m_upperMask;
    std::unique_ptr<HostDir> m_dir;  // open until its entries are read
    std::vector<QString> m_leading; // the dot entries, or the one name of a search without wildcards
    std::vector<Listed> m_listed; // in Wine's order
    std::size_t m_next = 0;
    bool m_wordsKept = false;
};

} // namespace platform
