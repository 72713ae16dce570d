#pragma once

#include "platform/UpperCaseTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace GauModule {

// The hash of a name's upper-case form, code unit by code unit, made from the name as it is: no
// upper-case copy is needed to look a name up.
class UpperHash
{
public:
    void add(char16_t upperUnit) noexcept { m_hash = (m_hash ^ upperUnit) * 0x100000001b3ULL; }
    [[nodiscard]] std::uint64_t value() const noexcept { return m_hash; }

    [[nodiscard]] static std::uint64_t ofUpper(std::u16string_view upper) noexcept
    {
        UpperHash hash;
        for (const char16_t c : upper)
            hash.add(c);
        return hash.value();
    }
    [[nodiscard]] static std::uint64_t ofName(std::u16string_view name) noexcept
    {
        UpperHash hash;
        for (const char16_t c : name)
            hash.add(platform::upperChar(c));
        return hash.value();
    }

private:
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

// Where each upper-case form stands in a list: a table with open addressing from the form's hash to
// the first entry that has it, and how many do. It keeps no texts: the caller compares the form of
// the entry a slot names. Gauge lists are looked up once per panel line, so this is the scan's
// innermost step.
class UpperIndex
{
public:
    struct Slot
    {
        std::uint64_t hash = 0;
        std::int64_t entry = -1; // -1: the slot is free
        std::int64_t count = 0;
    };

    // The slot of the form with this hash for which `isForm(entry)` holds, or nullptr.
    template <typename IsForm>
    [[nodiscard]] const Slot *find(std::uint64_t hash, IsForm &&isForm) const
    {
        if (m_slots.empty())
            return nullptr;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.entry < 0)
                return nullptr;
            if (slot.hash == hash && isForm(slot.entry))
                return &slot;
        }
    }
    // One more entry with the form; `entry` stands for it when it comes before the ones known.
    template <typename IsForm>
    void add(std::uint64_t hash, std::int64_t entry, IsForm &&isForm)
    {
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        Slot &slot = m_slots[probe(hash, isForm)];
        if (slot.entry < 0) {
            slot = Slot{hash, entry, 1};
            ++m_used;
            return;
        }
        ++slot.count;
        if (entry < slot.entry)
            slot.entry = entry;
    }
    // One entry fewer with the form; `next` names the first one left when `entry` was the first.
    template <typename IsForm, typename NextEntry>
    void remove(std::uint64_t hash, std::int64_t entry, IsForm &&isForm, NextEntry &&next)
    {
        if (m_slots.empty())
            return;
        const std::size_t at = probe(hash, isForm);
        Slot &slot = m_slots[at];
        if (slot.entry < 0)
            return;
        if (--slot.count > 0) {
            if (slot.entry == entry)
                slot.entry = next();
            return;
        }
        erase(at);
    }
    void clear();

private:
    template <typename IsForm>
    [[nodiscard]] std::size_t probe(std::uint64_t hash, IsForm &&isForm) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.entry < 0 || (slot.hash == hash && isForm(slot.entry)))
                return i;
        }
    }
    void erase(std::size_t hole);
    void grow();

    std::vector<Slot> m_slots; // a power of two in size, at most half used
    std::size_t m_used = 0;
};

} // namespace GauModule
