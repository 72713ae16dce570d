#include "GaugeList.h"

#include "platform/WinNames.h"

#include <stdexcept>

namespace GauModule {

QString gaugeKey(const QString &name)
{
    return platform::upperName(name);
}

std::size_t GaugeList::index(int position) const
{
    if (position < 1 || position > count())
        throw std::out_of_range("gauge list position out of range");
    return static_cast<std::size_t>(position - 1);
}

const QString &GaugeList::item(int position) const
{
    return m_entries[index(position)].text;
}

const QString &GaugeList::upperItem(int position) const
{
    return m_entries[index(position)].upper;
}

void GaugeList::remember(const QString &upper)
{
    m_upperCounts.add(upper);
}

void GaugeList::forget(const QString &upper)
{
    m_upperCounts.remove(upper);
}

void GaugeList::appendEntry(Entry entry)
{
    remember(entry.upper);
    m_entries.push_back(std::move(entry));
}

void GaugeList::append(const QString &text, platform::ListedFile file)
{
    appendEntry({text, gaugeKey(text), std::move(file)});
}

const platform::ListedFile &GaugeList::file(int position) const
{
    return m_entries[index(position)].file;
}

void GaugeList::insertAfter(int position, const QString &text)
{
    if (position < 0 || position > count())
        throw std::out_of_range("gauge list position out of range");
    Entry entry{text, gaugeKey(text), {}};
    remember(entry.upper);
    m_entries.insert(m_entries.begin() + position, std::move(entry));
}

void GaugeList::removeAt(int position)
{
    const std::size_t i = index(position);
    forget(m_entries[i].upper);
    if (i == 0)
        m_entries.pop_front();
    else
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
}

void GaugeList::replace(int position, const QString &text)
{
    Entry &entry = m_entries[index(position)];
    QString upper = gaugeKey(text);
    remember(upper);
    forget(entry.upper);
    entry.text = text;
    entry.upper = std::move(upper);
}

void GaugeList::clear()
{
    // What removing position 1 until none is left comes to, at once.
    m_entries.clear();
    m_upperCounts.clear();
}

bool GaugeList::contains(QStringView name) const
{
    platform::upperNameInto(name, m_probe);
    return containsUpper(m_probe);
}

bool GaugeList::containsUpper(QStringView upperName) const
{
    return m_upperCounts.contains(upperName);
}

bool GaugeList::appendIfAbsent(QStringView name)
{
    if (contains(name))
        return false;
    appendEntry({name.toString(), QString(m_probe.constData(), m_probe.size()), {}});
    return true;
}

} // namespace GauModule
