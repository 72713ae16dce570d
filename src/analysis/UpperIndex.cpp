#include "UpperIndex.h"

#include <utility>

namespace GauModule {

void UpperIndex::erase(std::size_t hole)
{
    const std::size_t mask = m_slots.size() - 1;
    m_slots[hole] = Slot();
    --m_used;
    // Linear probing: move back every later slot of the run whose probe would now stop at the hole.
    for (std::size_t i = (hole + 1) & mask; m_slots[i].entry >= 0; i = (i + 1) & mask) {
        const std::size_t home = std::size_t(m_slots[i].hash) & mask;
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
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.entry < 0)
            continue;
        std::size_t i = std::size_t(slot.hash) & mask;
        while (m_slots[i].entry >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

} // namespace GauModule
