#pragma once

#include <string>
#include <string_view>

namespace platform {

// The part of the Windows registry the program reads: text values of HKEY_LOCAL_MACHINE, in the view
// of a 32-bit program. Anything missing, damaged or not text gives the empty text; nothing throws.
class Registry
{
public:
    virtual ~Registry() = default;
    // keyPath as "SOFTWARE\Microsoft\..." below HKEY_LOCAL_MACHINE; valueName empty for the key's
    // default value. A text ends at its first NUL character.
    [[nodiscard]] virtual std::u16string localMachineValue(std::u16string_view keyPath,
                                                           std::u16string_view valueName) const = 0;
};

} // namespace platform
