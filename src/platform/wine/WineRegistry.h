#pragma once

#include "platform/Registry.h"

#include <cstddef>
#include <cstdint>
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
// Anything missing, damaged or not text gives the empty text. A system.reg that is there but cannot
// be read (no regular file, more than kMaxFileBytes, a failed read) throws PlatformError, as
// Registry.h has it; a missing prefix or file is no failure.
//
// Each lookup reads the file anew, line by line in one pass, so memory stays bounded whatever the
// file holds: a line is kept up to kMaxLineBytes (a longer one is read as far as that, and a value
// that runs past it counts as damaged), and one value's hex bytes, continuation lines and all, up to
// kMaxLineBytes as well. A system.reg of more than kMaxFileBytes, far beyond any prefix's, is not
// read at all.
class WineRegistry final : public Registry
{
public:
    static constexpr std::size_t kMaxLineBytes = std::size_t(4) << 20;
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t(256) << 20;

    // Names <prefixFolder>/system.reg, which each lookup reads through the careful reader of
    // outside files (HostFileReader.h): the fault seam is asked as for a text file, naming the file
    // by its host path. An empty prefixFolder gives an empty registry.
    [[nodiscard]] static WineRegistry load(const std::string &prefixFolder);
    // The same lines read from bytes in memory, which never fail.
    [[nodiscard]] static WineRegistry fromBytes(std::string systemReg);

    [[nodiscard]] std::u16string localMachineValue(std::u16string_view keyPath,
                                                   std::u16string_view valueName) const override;

private:
    std::string m_hostPath; // load(): the file each lookup reads
    std::string m_text;     // fromBytes()
};

} // namespace platform::wine
