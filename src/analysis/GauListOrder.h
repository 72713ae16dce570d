#pragma once

#include <QString>

namespace GauModule {

// The order of the main window's sorted gauge list GauList: alphabetical without regard to letter
// case, so the entries marked "*" come ahead of those that begin with a letter or a digit. Entries
// equal but for case keep a fixed order (by their exact text), so the order never depends on the
// order in which they were added.
[[nodiscard]] bool gauListLess(const QString &a, const QString &b);

} // namespace GauModule
