#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace GauModule {

// How often each upper-case form occurs in a gauge list: a table with open addressing that keeps each
// form's hash beside it, so that a lookup compares texts only when their hashes agree. Gauge lists
// are looked up once per panel line; a general-purpose hash table spent most of the scan's time here.
class UpperIndex
{
public:
    [[nodiscard]] bool contains(QStringView upper) const;
    void add(const QString &upper);
    void remove(const QString &upper);
    void clear();

private:
    struct Slot
    {
        std::size_t hash = 0;
        QString upper; // shares the list entry's text
        int count = 0; // 0: the slot is free
    };

    [[nodiscard]] std::size_t find(QStringView upper, std::size_t hash) const;
    void grow();

    std::vector<Slot> m_slots; // a power of two in size, at most half used
    std::size_t m_used = 0;
};

} // namespace GauModule
