#pragma once

#include <string>
#include <string_view>

namespace platform {

// The part of the Windows registry the program reads: text values of HKEY_LOCAL_MACHINE, in the view
// of a 32-bit program. Anything missing, damaged or not text gives the empty text.
//
// A registry that is there but cannot be read is no "nothing recorded": the lookup throws
// PlatformError saying why, so that a caller can tell it. On Wine that is a system.reg that is no
// regular file, is too large, or fails to be read ("Cannot read <prefix>/system.reg: <reason>"); on
// Windows a key or value that exists but that RegOpenKeyExA or RegQueryValueExA refuses for another
// reason than its absence (ERROR_ACCESS_DENIED, say). A missing key or value is no failure. Nothing
// else throws.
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
