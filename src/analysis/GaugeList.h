#pragma once

#include "UpperIndex.h"

#include "platform/ListedFile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>

namespace GauModule {

// An ordered list of gauge names with 1-based positions and no keys; equal entries are allowed.
// An entry of the gauge files may also carry the file its listing gave, so that what is measured,
// copied and deleted is that file and never another one reached by a name built from the entry.
//
// Membership compares upper-case forms, whole text against whole text, and never trims. Beside the
// entries the list keeps where each upper-case form stands first and how often it occurs, so a
// lookup costs one hash probe instead of a pass, with the same answer as a pass in list order. A
// name looked up is never copied; every name is upper-cased once, when it enters the list.
class GaugeList
{
public:
    [[nodiscard]] int count() const noexcept { return static_cast<int>(m_entries.size()); }
    // 1 <= position <= count().
    [[nodiscard]] const std::u16string &item(int position) const;
    // The upper-case form of the entry at a position, as membership compares it.
    [[nodiscard]] const std::u16string &upperItem(int position) const;

    void append(std::u16string text, platform::ListedFile file = {});
    // The file an entry was listed from; null for names from the panels.
    [[nodiscard]] const platform::ListedFile &file(int position) const;
    // The new entry takes position + 1; the entries from there on move up by one. 0 <= position <= count().
    void insertAfter(int position, std::u16string text);
    // The entries behind the position move down by one. Removing position 1 costs O(1).
    void removeAt(int position);
    // Insert after the position, then remove at it: the new text takes the old one's place and no
    // other entry moves, so a pass over positions stays valid. Done in place; the entry keeps its file.
    void replace(int position, std::u16string text);
    // Removes the entry at position 1 while there is one; done at once.
    void clear();
    // Lets go of the files the entries carry (and so of the folders their listing held open); the
    // names stay.
    void releaseFiles();

    [[nodiscard]] bool contains(std::u16string_view name) const;
    // For callers that hold the upper-case form already (see gaugeKey()).
    [[nodiscard]] bool containsUpper(std::u16string_view upperName) const;
    // The position of the first entry equal to the name in upper case, or 0.
    [[nodiscard]] int positionOf(std::u16string_view name) const;

    // Membership test and append as one step: appends the name unless the list holds it. Returns
    // the position of the entry that holds the name, and whether it was appended now.
    struct Held
    {
        int position = 0;
        bool appended = false;
    };
    Held appendIfAbsent(std::u16string_view name);
    // The same for a name of ASCII bytes (each below 0x80), without decoding it first.
    Held appendIfAbsentAscii(std::string_view name);

    // Iteration in list order over the entries (read only).
    class const_iterator;
    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;

private:
    struct Entry
    {
        std::u16string text;
        std::u16string upper;
        platform::ListedFile file;
    };

    [[nodiscard]] std::size_t index(int position) const;
    // An entry's number in the index: stable while entries are only appended, replaced or taken
    // from the front.
    [[nodiscard]] std::int64_t numberOf(std::size_t index) const noexcept { return std::int64_t(index) + m_dropped; }
    [[nodiscard]] int positionOfNumber(std::int64_t number) const noexcept
    {
        return number < 0 ? 0 : int(number - m_dropped) + 1;
    }
    void remember(std::size_t index);
    void forget(std::size_t index);
    void appendEntry(Entry entry);
    void rebuildIndex();

    std::deque<Entry> m_entries;
    UpperIndex m_index;
    std::int64_t m_dropped = 0; // entries taken from the front since the index was built
    mutable std::string m_key;  // the key of a name being looked up, kept from one to the next
};

class GaugeList::const_iterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::u16string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::u16string *;
    using reference = const std::u16string &;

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
[[nodiscard]] std::u16string gaugeKey(std::u16string_view name);

} // namespace GauModule
