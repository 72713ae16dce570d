#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::wine {

// A host name (raw bytes from the file system) as Wine lists it: UTF-8, each byte that is not part
// of a well-formed sequence shown as U+FFFD. Characters that Windows forbids stay as they are.
[[nodiscard]] std::u16string listedName(std::string_view hostName);

// The same into `out`, which has room for hostName.size() code units (a listed name never has more
// code units than its host name has bytes); returns how many it wrote.
std::size_t listedNameInto(std::string_view hostName, char16_t *out) noexcept;

} // namespace platform::wine
