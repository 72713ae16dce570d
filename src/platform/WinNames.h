#pragma once

#include "UpperCaseTable.h"

#include <string>
#include <string_view>

namespace platform {

// Whether a path component can be reached by name, as Wine reaches it: not empty, none of
// < > | " ? * \ / or a control character, and not ending in a dot. A colon, U+FFFD and spaces at
// either end are reachable.
[[nodiscard]] bool isReachableName(std::u16string_view name);
// Whether a name holds none of the characters Windows forbids in a name (< > | " ? * \ / and
// control characters); a name ending in a dot may.
[[nodiscard]] bool hasNoForbiddenCharacter(std::u16string_view name);

// The upper-case form used for every comparison of names: upperChar for each code unit.
[[nodiscard]] std::u16string upperName(std::u16string_view name);
// The same into `out`, which keeps its storage from one call to the next.
void upperNameInto(std::u16string_view name, std::u16string &out);

// Code unit by code unit (UTF-16) comparison.
[[nodiscard]] inline bool codeUnitLess(std::u16string_view a, std::u16string_view b) noexcept
{
    return a < b;
}

// Wine's listing order: by upper-case form, code unit by code unit, ties by the exact names.
[[nodiscard]] bool listingLess(std::u16string_view a, std::u16string_view b);
// The same for callers that hold the upper-case forms already.
[[nodiscard]] inline bool listingLessWithUpper(std::u16string_view upperA, std::u16string_view a,
                                               std::u16string_view upperB, std::u16string_view b) noexcept
{
    const int upper = upperA.compare(upperB);
    return upper != 0 ? upper < 0 : a < b;
}

// Whether a name starts with a dot (and is not "." or ".."): Wine shows such a file hidden.
[[nodiscard]] inline bool isDotName(std::u16string_view name) noexcept
{
    return name.starts_with(u'.') && name != u"." && name != u"..";
}

} // namespace platform
