#include "GauListOrder.h"

#include "platform/CaseFoldTable.h"

#include <algorithm>
#include <string>

namespace GauModule {

namespace {

// The letters beyond the Basic Multilingual Plane that fold to others (Unicode's simple case
// folding: Deseret, Osage, Vithkuqi, Old Hungarian, Warang Citi, Medefaidrin, Adlam), as ranges and
// the distance each letter folds by. The fold table holds single code units only.
struct SupplementaryFold
{
    char32_t first;
    char32_t last;
    char32_t distance;
};

constexpr SupplementaryFold kSupplementaryFolds[] = {
    {0x10400, 0x10427, 40}, {0x104B0, 0x104D3, 40}, {0x10570, 0x1057A, 39}, {0x1057C, 0x1058A, 39},
    {0x1058C, 0x10592, 39}, {0x10594, 0x10595, 39}, {0x10C80, 0x10CB2, 64}, {0x118A0, 0x118BF, 32},
    {0x16E40, 0x16E5F, 32}, {0x1E900, 0x1E921, 34},
};

[[nodiscard]] char32_t foldSupplementary(char32_t code)
{
    for (const SupplementaryFold &fold : kSupplementaryFolds) {
        if (code >= fold.first && code <= fold.last)
            return code + fold.distance;
    }
    return code;
}

// What the code unit at i compares as: its folded form; the second unit of a surrogate pair stands
// for the pair's character, folded, so that letters beyond the plane compare without regard to
// case too (the first unit is the same for a letter and its folded form).
[[nodiscard]] char32_t foldedAt(std::u16string_view text, std::size_t i)
{
    const char16_t c = text[i];
    if (c < 0xDC00 || c > 0xDFFF || i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF)
        return platform::foldChar(c);
    return foldSupplementary(0x10000 + ((char32_t(text[i - 1]) - 0xD800) << 10) + (char32_t(c) - 0xDC00));
}

} // namespace

bool gauListLess(std::u16string_view a, std::u16string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char32_t fa = foldedAt(a, i);
        const char32_t fb = foldedAt(b, i);
        if (fa != fb)
            return fa < fb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::vector<std::size_t> gauListOrder(const std::vector<std::u16string_view> &entries)
{
    // The folded forms, one after the other: gauListLess compares these, then the texts.
    std::u32string folded;
    std::vector<std::size_t> starts{0};
    starts.reserve(entries.size() + 1);
    for (const std::u16string_view entry : entries) {
        for (std::size_t i = 0; i < entry.size(); ++i)
            folded += foldedAt(entry, i);
        starts.push_back(folded.size());
    }
    const auto key = [&](std::size_t i) {
        return std::u32string_view(folded).substr(starts[i], starts[i + 1] - starts[i]);
    };
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int byFold = key(a).compare(key(b));
        return byFold != 0 ? byFold < 0 : entries[a] < entries[b];
    });
    return order;
}

} // namespace GauModule
