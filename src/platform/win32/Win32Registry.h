#pragma once

#include "platform/Registry.h"

namespace platform::win32 {

// HKEY_LOCAL_MACHINE as Windows gives it to this 32-bit program: RegOpenKeyExA and RegQueryValueExA,
// texts in the system's ANSI code page, as the simulator's own setup wrote them. A 32-bit program
// sees the 32-bit view by itself (on 64-bit Windows SOFTWARE\X is Software\Wow6432Node\X). Only
// REG_SZ and REG_EXPAND_SZ values are text (the latter unexpanded); a text ends at its first NUL
// character; a long value is read whole.
class Win32Registry final : public Registry
{
public:
    [[nodiscard]] std::u16string localMachineValue(std::u16string_view keyPath,
                                                   std::u16string_view valueName) const override;
};

} // namespace platform::win32
