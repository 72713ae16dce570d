#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// Windows' file-name patterns: '*' any run of characters, '?' any one character, everything else
// itself without regard to case; matched against the whole name. "*.*" matches every name, with or
// without a dot, as on Windows; so does "*" and the empty pattern.
// Both arguments are compared through their upper-case forms.
[[nodiscard]] bool wildcardMatch(QStringView pattern, QStringView name);

// The same, for callers that have the upper-case forms already (a listing upper-cases each name once).
[[nodiscard]] bool wildcardMatchUpper(QStringView upperPattern, QStringView upperName);

} // namespace platform
