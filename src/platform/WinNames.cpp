/*
 * Checks whether a UTF-16 path component is reachable by name, and orders names for listing.
 * listingLess upper-cases both names, then compares those forms first and breaks ties on the exact
 * names.
 */
#include "WinNames.h"

#include <algorithm>

namespace platform {

namespace {

bool isUnreachableCharacter(char16_t c)
{
    switch (c) {
    case u'\\': case u'/': case u'*': case u'?':
    case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        // Any code unit below 0x20 counts as unreachable, NUL included; a space (0x20) does not.
        return c < 0x20;
    }
}

} // namespace

bool isReachableName(std::u16string_view name)
{
    return !name.empty() && !name.ends_with(u'.') && hasNoForbiddenCharacter(name);
}

bool hasNoForbiddenCharacter(std::u16string_view name)
{
    return std::none_of(name.begin(), name.end(), isUnreachableCharacter);
}

void upperNameInto(std::u16string_view name, std::u16string &out)
{
    // The resize must come first because transform writes through out.begin() without growing the
    // string; a shorter name shrinks out to match.
    out.resize(name.size());
    std::transform(name.begin(), name.end(), out.begin(), upperChar);
}

std::u16string upperName(std::u16string_view name)
{
    std::u16string upper;
    upperNameInto(name, upper);
    return upper;
}

bool listingLess(std::u16string_view a, std::u16string_view b)
{
    return listingLessWithUpper(upperName(a), a, upperName(b), b);
}

} // namespace platform
