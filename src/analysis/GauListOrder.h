#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace GauModule {

// The order of the main window's sorted gauge list GauList: alphabetical without regard to letter
// case (case-folded forms, code unit by code unit), so the entries marked "*" come ahead of those
// that begin with a letter or a digit. Entries equal but for case keep a fixed order (by their exact
// text), so the order never depends on the order in which they were added.
[[nodiscard]] bool gauListLess(std::u16string_view a, std::u16string_view b);

// The positions of the entries (0-based) in that order, equal entries in the order given: what a
// list box shows after all of them were added. Each entry is folded once.
[[nodiscard]] std::vector<std::size_t> gauListOrder(const std::vector<std::u16string_view> &entries);

} // namespace GauModule
