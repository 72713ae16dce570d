// Prints, for every UTF-16 code unit that either function changes, "XXXX RRRR CCCC": the unit, what
// ntdll's RtlUpcaseUnicodeChar returns for it and what user32's CharUpperW makes of it as a one-character
// string. File-name matching on NT upper-cases with the former; the latter follows the user's locale.
#include "ProbeOutput.h"

#include <windows.h>

namespace {

using RtlUpcaseUnicodeCharFunction = WCHAR(NTAPI*)(WCHAR);

wchar_t charUpper(wchar_t unit)
{
    // A pointer whose high word is zero would be taken for the character itself: pass a real string.
    wchar_t text[2] = {unit, L'\0'};
    CharUpperW(text);
    return text[0];
}

} // namespace

int wmain()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto rtlUpcase = reinterpret_cast<RtlUpcaseUnicodeCharFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlUpcaseUnicodeChar")));
    if (rtlUpcase == nullptr) {
        probe::err("ntdll has no RtlUpcaseUnicodeChar\n");
        return 1;
    }
    std::string lines;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const auto rtl = static_cast<std::uint16_t>(rtlUpcase(static_cast<WCHAR>(unit)));
        const auto user = static_cast<std::uint16_t>(charUpper(static_cast<wchar_t>(unit)));
        if (rtl != unit || user != unit)
            lines += probe::codeUnit(unit) + ' ' + probe::codeUnit(rtl) + ' ' + probe::codeUnit(user) + '\n';
    }
    probe::out(lines);
    return 0;
}
