/*
 * Keeps each entry's text, upper-case form and listed file in a deque, with an UpperIndex keyed by
 * the upper-case forms beside it. Positions are 1-based and turned into deque indices by index().
 * Each entry is indexed under its deque index plus m_dropped, so taking the front entry only bumps
 * m_dropped, while inserting or removing anywhere else rebuilds the whole index. remember() and
 * forget() must bracket every change to an entry's upper-case form. m_key is one scratch buffer
 * shared by every key build.
 */
#include "GaugeList.h"

#include "platform/WinNames.h"

#include <algorithm>
#include <stdexcept>

namespace GauModule {

std::u16string gaugeKey(std::u16string_view name)
{
    return platform::upperName(name);
}

std::size_t GaugeList::index(int position) const
{
    // Position 0, or count() + 1 and beyond, throws; for example, position 3 in a two-entry list.
    if (position < 1 || position > count())
        throw std::out_of_range("gauge list position out of range");
    return static_cast<std::size_t>(position - 1);
}

const std::u16string &GaugeList::item(int position) const
{
    return m_entries[index(position)].text;
}

const std::u16string &GaugeList::upperItem(int position) const
{
    return m_entries[index(position)].upper;
}

const platform::ListedFile &GaugeList::file(int position) const
{
    return m_entries[index(position)].file;
}

void GaugeList::remember(std::size_t i)
{
    UpperIndex::keyOfUpper(m_entries[i].upper, m_key);
    m_index.add(m_key, numberOf(i));
}

void GaugeList::forget(std::size_t i)
{
    const std::u16string &upper = m_entries[i].upper;
    UpperIndex::keyOfUpper(upper, m_key);
    // The callback yields the number of the next entry after i with the same upper-case form, or
    // -1 if there is none.
    m_index.remove(m_key, numberOf(i), [&]() -> std::int64_t {
        for (std::size_t k = i + 1; k < m_entries.size(); ++k) {
            if (m_entries[k].upper == upper)
                return numberOf(k);
        }
        return -1;
    });
}

void GaugeList::rebuildIndex()
{
    m_index.clear();
    // With m_dropped at 0, each number equals its deque index again.
    m_dropped = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        remember(i);
}

void GaugeList::appendEntry(Entry entry)
{
    m_entries.push_back(std::move(entry));
    remember(m_entries.size() - 1);
}

void GaugeList::append(std::u16string text, platform::ListedFile file)
{
    std::u16string upper = gaugeKey(text);
    appendEntry({std::move(text), std::move(upper), std::move(file)});
}

void GaugeList::insertAfter(int position, std::u16string text)
{
    // Position 0 is allowed here and puts the new entry at the front.
    if (position < 0 || position > count())
        throw std::out_of_range("gauge list position out of range");
    std::u16string upper = gaugeKey(text);
    m_entries.insert(m_entries.begin() + position, Entry{std::move(text), std::move(upper), {}});
    // Every entry behind it moved: seldom done, so the index is simply made again.
    rebuildIndex();
}

void GaugeList::removeAt(int position)
{
    const std::size_t i = index(position);
    if (i == 0) {
        // forget() runs before pop_front so the entry is still there to key by. Bumping m_dropped
        // then keeps the other numbers right: the former second entry had number 1, and after the
        // pop it is numberOf(0) = 0 + 1.
        forget(0);
        m_entries.pop_front();
        ++m_dropped;
        return;
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    rebuildIndex();
}

void GaugeList::replace(int position, std::u16string text)
{
    const std::size_t i = index(position);
    // forget() must run first, because it keys by the old upper-case form; remember() then adds
    // the new one under the same number.
    forget(i);
    Entry &entry = m_entries[i];
    entry.upper = gaugeKey(text);
    entry.text = std::move(text);
    remember(i);
}

void GaugeList::clear()
{
    // What removing position 1 until none is left comes to, at once.
    m_entries.clear();
    m_index.clear();
    m_dropped = 0;
}

void GaugeList::releaseFiles()
{
    for (Entry &entry : m_entries)
        entry.file = {};
}

int GaugeList::positionOf(std::u16string_view name) const
{
    UpperIndex::keyOfName(name, m_key);
    // With m_dropped at 2, number 5 maps to position 4, and -1 maps to 0.
    return positionOfNumber(m_index.find(m_key));
}

bool GaugeList::contains(std::u16string_view name) const
{
    return positionOf(name) > 0;
}

bool GaugeList::containsUpper(std::u16string_view upperName) const
{
    UpperIndex::keyOfUpper(upperName, m_key);
    return m_index.find(m_key) >= 0;
}

GaugeList::Held GaugeList::appendIfAbsent(std::u16string_view name)
{
    if (const int position = positionOf(name))
        return {position, false};
    append(std::u16string(name));
    return {count(), true};
}

GaugeList::Held GaugeList::appendIfAbsentAscii(std::string_view name)
{
    // This builds the key straight from the bytes, skipping gaugeKey().
    UpperIndex::keyOfAscii(name, m_key);
    if (const int position = positionOfNumber(m_index.find(m_key)))
        return {position, false};
    // The key is the upper-case form's bytes.
    m_entries.push_back(Entry{std::u16string(name.begin(), name.end()), std::u16string(m_key.begin(), m_key.end()), {}});
    m_index.add(m_key, numberOf(m_entries.size() - 1));
    return {count(), true};
}

} // namespace GauModule
