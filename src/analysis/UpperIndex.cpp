#include "UpperIndex.h"

#include <QHashFunctions>

#include <utility>

namespace GauModule {

namespace {

std::size_t hashOf(QStringView upper)
{
    return qHash(upper);
}

} // namespace

// The slot that holds `upper`, else the free slot where its probe ends; the table is never full.
std::size_t UpperIndex::find(QStringView upper, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.count == 0 || (slot.hash == hash && QStringView(slot.upper) == upper))
            return i;
    }
}

bool UpperIndex::contains(QStringView upper) const
{
    return !m_slots.empty() && m_slots[find(upper, hashOf(upper))].count > 0;
}

void UpperIndex::add(const QString &upper)
{
    if (2 * (m_used + 1) > m_slots.size())
        grow();
    const std::size_t hash = hashOf(upper);
    Slot &slot = m_slots[find(upper, hash)];
    if (slot.count++ == 0) {
        slot.hash = hash;
        slot.upper = upper;
        ++m_used;
    }
}

void UpperIndex::remove(const QString &upper)
{
    if (m_slots.empty())
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = find(upper, hashOf(upper));
    if (m_slots[hole].count == 0 || --m_slots[hole].count > 0)
        return;
    m_slots[hole] = Slot();
    --m_used;
    // Linear probing: move back every later slot of the run whose probe would now stop at the hole.
    for (std::size_t i = (hole + 1) & mask; m_slots[i].count > 0; i = (i + 1) & mask) {
        const std::size_t home = m_slots[i].hash & mask;
        const bool reachesHole = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
        if (reachesHole) {
            m_slots[hole] = std::exchange(m_slots[i], Slot());
            hole = i;
        }
    }
}

void UpperIndex::clear()
{
    m_slots.clear();
    m_used = 0;
}

void UpperIndex::grow()
{
    std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size());
    old.swap(m_slots);
    for (Slot &slot : old) {
        if (slot.count > 0)
            m_slots[find(slot.upper, slot.hash)] = std::move(slot);
    }
}

} // namespace GauModule
