#include "Wildcard.h"

#include "WinNames.h"

namespace platform {

bool wildcardMatchUpper(std::u16string_view upperPattern, std::u16string_view upperName)
{
    // "*.*" stands for every name, dotted or not, as on Windows.
    if (upperPattern.empty() || upperPattern == u"*.*")
        return true;
    // Greedy match with one remembered star: linear in practice, never exponential.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::u16string_view::npos;
    std::size_t starName = 0;
    while (n < upperName.size()) {
        if (p < upperPattern.size() && upperPattern[p] == u'*') {
            starAt = p++;
            starName = n;
        } else if (p < upperPattern.size() && (upperPattern[p] == u'?' || upperPattern[p] == upperName[n])) {
            ++p;
            ++n;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < upperPattern.size() && upperPattern[p] == u'*')
        ++p;
    return p == upperPattern.size();
}

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name)
{
    return wildcardMatchUpper(upperName(pattern), upperName(name));
}

} // namespace platform
