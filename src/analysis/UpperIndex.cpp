#include "UpperIndex.h"

#include "platform/UpperCaseTable.h"

#include <cstring>
#include <utility>

namespace GauModule {

namespace {

constexpr char kWideKey = '\xFF';

void appendWide(std::string &key, char16_t unit)
{
    key += char(unit & 0xFF);
    key += char(unit >> 8);
}

} // namespace

void UpperIndex::keyOfUpper(std::u16string_view upper, std::string &key)
{
    key.resize(upper.size());
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (upper[i] >= 0x80) {
            key.assign(1, kWideKey);
            for (const char16_t unit : upper)
                appendWide(key, unit);
            return;
        }
        key[i] = char(upper[i]);
    }
}

void UpperIndex::keyOfName(std::u16string_view name, std::string &key)
{
    key.resize(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t upper = platform::upperChar(name[i]);
        if (upper >= 0x80) {
            key.assign(1, kWideKey);
            for (const char16_t unit : name)
                appendWide(key, platform::upperChar(unit));
            return;
        }
        key[i] = char(upper);
    }
}

void UpperIndex::keyOfAscii(std::string_view name, std::string &key)
{
    key.resize(name.size());
    char *out = key.data();
    const char *in = name.data();
    std::size_t left = name.size();
    // Eight letters at a time: a byte from 'a' to 'z' loses its 0x20 bit. Every byte is below 0x80,
    // so no sum carries into the next byte.
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    for (; left >= 8; in += 8, out += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, sizeof word);
        const std::uint64_t aboveA = word + ones * (0x80 - 'a');   // high bit set from 'a' on
        const std::uint64_t aboveZ = word + ones * (0x80 - 'z' - 1); // high bit set past 'z'
        const std::uint64_t lower = aboveA & ~aboveZ & (ones * 0x80);
        word -= lower >> 2;
        std::memcpy(out, &word, sizeof word);
    }
    for (; left > 0; --left)
    {
        const char c = *in++;
        *out++ = (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
    }
}

// A word at a time; only keys of one table are ever compared, so any good mix will do.
std::uint64_t UpperIndex::hashOf(std::string_view key) noexcept
{
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = key.size() * multiplier;
    const char *p = key.data();
    std::size_t left = key.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, left);
    hash = (hash ^ tail) * multiplier;
    return hash ^ (hash >> 32);
}

// The slot that holds the key, else the free slot where its probe ends; the table is never full.
std::size_t UpperIndex::probe(std::string_view key, std::uint64_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.entry < 0
            || (slot.hash == hash && slot.keyLength == key.size()
                && std::memcmp(m_keys.data() + slot.keyStart, key.data(), key.size()) == 0))
            return i;
    }
}

std::int64_t UpperIndex::find(std::string_view key) const
{
    if (m_slots.empty())
        return -1;
    return m_slots[probe(key, hashOf(key))].entry;
}

void UpperIndex::add(std::string_view key, std::int64_t entry)
{
    if (2 * (m_used + 1) > m_slots.size())
        grow();
    const std::uint64_t hash = hashOf(key);
    Slot &slot = m_slots[probe(key, hash)];
    if (slot.entry >= 0) {
        ++slot.count;
        if (entry < slot.entry)
            slot.entry = entry;
        return;
    }
    slot = Slot{hash, entry, 1, std::uint32_t(key.size()), m_keys.size()};
    m_keys += key;
    ++m_used;
}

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
    m_keys.clear();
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
