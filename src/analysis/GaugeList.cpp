#include "GaugeList.h"

#include "platform/WinNames.h"

#include <algorithm>
#include <stdexcept>

namespace GauModule {

namespace {

char16_t upperAscii(char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? char16_t(c - ('a' - 'A')) : char16_t(c);
}

} // namespace

std::u16string gaugeKey(std::u16string_view name)
{
    return platform::upperName(name);
}

std::size_t GaugeList::index(int position) const
{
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

template <typename Key>
const UpperIndex::Slot *GaugeList::slotOf(std::uint64_t hash, Key &&sameUpper) const
{
    return m_index.find(hash, [&](std::int64_t number) { return sameUpper(entryNumbered(number).upper); });
}

void GaugeList::remember(std::size_t i)
{
    const std::u16string &upper = m_entries[i].upper;
    m_index.add(UpperHash::ofUpper(upper), numberOf(i),
                [&](std::int64_t number) { return entryNumbered(number).upper == upper; });
}

void GaugeList::forget(std::size_t i)
{
    const std::u16string &upper = m_entries[i].upper;
    const auto next = [&]() -> std::int64_t {
        for (std::size_t k = i + 1; k < m_entries.size(); ++k) {
            if (m_entries[k].upper == upper)
                return numberOf(k);
        }
        return -1;
    };
    m_index.remove(UpperHash::ofUpper(upper), numberOf(i),
                   [&](std::int64_t number) { return entryNumbered(number).upper == upper; }, next);
}

void GaugeList::rebuildIndex()
{
    m_index.clear();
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
    const UpperIndex::Slot *slot = slotOf(UpperHash::ofName(name), [&](const std::u16string &upper) {
        return upper.size() == name.size()
               && std::equal(name.begin(), name.end(), upper.begin(),
                             [](char16_t c, char16_t u) { return platform::upperChar(c) == u; });
    });
    return slot ? int(slot->entry - m_dropped) + 1 : 0;
}

bool GaugeList::contains(std::u16string_view name) const
{
    return positionOf(name) > 0;
}

bool GaugeList::containsUpper(std::u16string_view upperName) const
{
    return slotOf(UpperHash::ofUpper(upperName), [&](const std::u16string &upper) { return upper == upperName; })
           != nullptr;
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
    UpperHash hash;
    for (const char c : name)
        hash.add(upperAscii(c));
    const UpperIndex::Slot *slot = slotOf(hash.value(), [&](const std::u16string &upper) {
        return upper.size() == name.size()
               && std::equal(name.begin(), name.end(), upper.begin(),
                             [](char c, char16_t u) { return upperAscii(c) == u; });
    });
    if (slot)
        return {int(slot->entry - m_dropped) + 1, false};
    std::u16string text(name.size(), u'\0');
    std::transform(name.begin(), name.end(), text.begin(), [](char c) { return char16_t(c); });
    std::u16string upper(name.size(), u'\0');
    std::transform(name.begin(), name.end(), upper.begin(), upperAscii);
    appendEntry({std::move(text), std::move(upper), {}});
    return {count(), true};
}

} // namespace GauModule
