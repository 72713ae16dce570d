#pragma once

#include <string_view>

namespace platform {

// Windows' file-name patterns: '*' any run of characters, '?' any one character, everything else
// itself without regard to case; matched against the whole name. "*.*" matches every name, with or
// without a dot, as on Windows; so does "*" and the empty pattern.
// Both arguments are compared through their upper-case forms.
[[nodiscard]] bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);

// The same, for callers that have the upper-case forms already (a listing upper-cases each name once).
[[nodiscard]] bool wildcardMatchUpper(std::u16string_view upperPattern, std::u16string_view upperName);

} // namespace platform
