#include "Wildcard.h"

#include "WinNames.h"

namespace platform {

bool wildcardMatchUpper(QStringView upperPattern, QStringView upperName)
{
    // "*.*" stands for every name, dotted or not, as on Windows.
    if (upperPattern.isEmpty() || upperPattern == u"*.*")
        return true;
    // Greedy match with one remembered star: linear in practice, never exponential.
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starAt = -1;
    qsizetype starName = 0;
    while (n < upperName.size()) {
        if (p < upperPattern.size() && upperPattern[p] == u'*') {
            starAt = p++;
            starName = n;
        } else if (p < upperPattern.size() && (upperPattern[p] == u'?' || upperPattern[p] == upperName[n])) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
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

bool wildcardMatch(QStringView pattern, QStringView name)
{
    return wildcardMatchUpper(upperName(pattern), upperName(name));
}

} // namespace platform
