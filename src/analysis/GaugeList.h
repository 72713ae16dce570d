#pragma once

#include "UpperIndex.h"

#include "platform/ListedFile.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <deque>
#include <iterator>

namespace GauModule {

// An ordered list of gauge names with 1-based positions and no keys; equal entries are allowed.
// An entry of the gauge files may also carry the file its listing gave, so that what is measured,
// copied and deleted is that file and never another one reached by a name built from the entry.
//
// Membership compares upper-case forms, whole text against whole text, and never trims. Beside the
// entries the list keeps how often each upper-case form occurs, so a lookup costs one hash probe
// instead of a pass, with the same answer as a pass in list order. Every name is upper-cased once,
// when it enters the list.
class GaugeList
{
public:
    [[nodiscard]] int count() const noexcept { return static_cast<int>(m_entries.size()); }
    // 1 <= position <= count().
    [[nodiscard]] const QString &item(int position) const;
    // The upper-case form of the entry at a position, as membership compares it.
    [[nodiscard]] const QString &upperItem(int position) const;

    void append(const QString &text, platform::ListedFile file = {});
    // The file an entry was listed from; null for names from the panels.
    [[nodiscard]] const platform::ListedFile &file(int position) const;
    // The new entry takes position + 1; the entries from there on move up by one. 0 <= position <= count().
    void insertAfter(int position, const QString &text);
    // The entries behind the position move down by one. Removing position 1 costs O(1).
    void removeAt(int position);
    // Insert after the position, then remove at it: the new text takes the old one's place and no
    // other entry moves, so a pass over positions stays valid. Done in place; the entry keeps its file.
    void replace(int position, const QString &text);
    // Removes the entry at position 1 while there is one; done at once.
    void clear();

    [[nodiscard]] bool contains(QStringView name) const;
    // For callers that hold the upper-case form already (see gaugeKey()).
    [[nodiscard]] bool containsUpper(QStringView upperName) const;
    // Membership test and append as one step: appends the name unless the list holds it.
    // Returns whether it was appended. A name the list holds costs no copy of it.
    bool appendIfAbsent(QStringView name);

    // Iteration in list order over the entries (read only).
    class const_iterator;
    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;

private:
    struct Entry
    {
        QString text;
        QString upper;
        platform::ListedFile file;
    };

    [[nodiscard]] std::size_t index(int position) const;
    void remember(const QString &upper);
    void forget(const QString &upper);
    void appendEntry(Entry entry);

    std::deque<Entry> m_entries;
    UpperIndex m_upperCounts;
    mutable QString m_probe; // the upper case of a name being looked up, kept from one to the next
};

class GaugeList::const_iterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = QString;
    using difference_type = std::ptrdiff_t;
    using pointer = const QString *;
    using reference = const QString &;

    const_iterator() = default;
    [[nodiscard]] reference operator*() const { return m_it->text; }
    [[nodiscard]] pointer operator->() const { return &m_it->text; }
    const_iterator &operator++()
    {
        ++m_it;
        return *this;
    }
    const_iterator operator++(int)
    {
        const_iterator before = *this;
        ++m_it;
        return before;
    }
    [[nodiscard]] bool operator==(const const_iterator &other) const = default;

private:
    friend class GaugeList;
    explicit const_iterator(std::deque<Entry>::const_iterator it) : m_it(it) {}
    std::deque<Entry>::const_iterator m_it;
};

inline GaugeList::const_iterator GaugeList::begin() const
{
    return const_iterator(m_entries.cbegin());
}

inline GaugeList::const_iterator GaugeList::end() const
{
    return const_iterator(m_entries.cend());
}

// The upper-case form that gauge names are compared by.
[[nodiscard]] QString gaugeKey(const QString &name);

} // namespace GauModule
