#pragma once

#include <string_view>

namespace GauModule {

// The order of the main window's sorted gauge list GauList: alphabetical without regard to letter
// case (case-folded forms, code unit by code unit), so the entries marked "*" come ahead of those
// that begin with a letter or a digit. Entries equal but for case keep a fixed order (by their exact
// text), so the order never depends on the order in which they were added.
[[nodiscard]] bool gauListLess(std::u16string_view a, std::u16string_view b);

} // namespace GauModule
