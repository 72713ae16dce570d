#pragma once

#include "platform/Registry.h"

#include <string>
#include <string_view>

namespace platform::wine {

// HKEY_LOCAL_MACHINE as Wine keeps it in <prefix>/system.reg. Only text values are read:
// "Name"="text", str(2):"text", hex(1):/hex(2): (UTF-16LE, '\' continuation lines), with Wine's
// escapes (\\ \" \n \r \t \0, octal, \xNNNN). A text ends at its first NUL character, as it does
// for whoever uses it as a path. Key and value names compare without regard to case.
// The reader is a 32-bit program's view: in a prefix marked "#arch=win64", "SOFTWARE\X" is looked
// for as "Software\Wow6432Node\X" first, then as the plain key; the first of them that holds the
// value gives it.
// A key that appears twice is one key, as Wine loads it: its values are merged, and of a value
// given twice the later one wins.
// Anything missing, damaged or not text gives the empty text; nothing throws.
class WineRegistry final : public Registry
{
public:
    // Reads <prefixFolder>/system.reg. An empty prefixFolder gives an empty registry.
    [[nodiscard]] static WineRegistry load(const std::string &prefixFolder);
    [[nodiscard]] static WineRegistry fromBytes(std::string systemReg);

    [[nodiscard]] std::u16string localMachineValue(std::u16string_view keyPath,
                                                   std::u16string_view valueName) const override;

private:
    std::string m_text; // system.reg's bytes
};

} // namespace platform::wine
