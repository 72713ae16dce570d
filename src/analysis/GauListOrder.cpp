#include "GauListOrder.h"

#include "platform/CaseFoldTable.h"

#include <algorithm>

namespace GauModule {

bool gauListLess(std::u16string_view a, std::u16string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t fa = platform::foldChar(a[i]);
        const char16_t fb = platform::foldChar(b[i]);
        if (fa != fb)
            return fa < fb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace GauModule
