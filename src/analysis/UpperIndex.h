#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace GauModule {

// Where each upper-case form stands in a list: a table with open addressing from the form to the
// first entry that has it, and how many do. Gauge lists are looked up once per panel line, so this is
// the scan's innermost step: a form is looked up as a key of bytes (see keyOfUpper) hashed a word at
// a time, and compared with the key kept in one arena, never with a text of the list.
class UpperIndex
{
public:
    // The key of an upper-case form: its bytes when every code unit is ASCII (the usual gauge name),
    // else a 0xFF byte, which no ASCII key holds, and the code units' bytes.
    static void keyOfUpper(std::u16string_view upper, std::string &key);
    // The same for a name not yet in upper case.
    static void keyOfName(std::u16string_view name, std::string &key);
    // The same for a name of ASCII bytes.
    static void keyOfAscii(std::string_view name, std::string &key);

    // The first entry with the form, or -1.
    [[nodiscard]] std::int64_t find(std::string_view key) const;
    // One more entry with the form; `entry` stands for it when it comes before the ones known.
    void add(std::string_view key, std::int64_t entry);
    // One entry fewer with the form; `next` names the first one left when `entry` was the first.
    template <typename NextEntry>
    void remove(std::string_view key, std::int64_t entry, NextEntry &&next)
    {
        if (m_slots.empty())
            return;
        Slot &slot = m_slots[probe(key, hashOf(key))];
        if (slot.entry < 0)
            return;
        if (--slot.count > 0) {
            if (slot.entry == entry)
                slot.entry = next();
            return;
        }
        erase(std::size_t(&slot - m_slots.data()));
    }
    void clear();

private:
    struct Slot
    {
        std::uint64_t hash = 0;
        std::int64_t entry = -1; // -1: the slot is free
        std::uint32_t count = 0;
        std::uint32_t keyLength = 0;
        std::uint64_t keyStart = 0; // in m_keys
    };

    [[nodiscard]] static std::uint64_t hashOf(std::string_view key) noexcept;
    [[nodiscard]] std::size_t probe(std::string_view key, std::uint64_t hash) const;
    void erase(std::size_t hole);
    void grow();

    std::vector<Slot> m_slots; // a power of two in size, at most half used
    std::size_t m_used = 0;
    std::string m_keys; // the keys of the forms, one after the other
};

} // namespace GauModule
