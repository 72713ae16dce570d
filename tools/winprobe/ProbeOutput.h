// Output for the Wine probes: UTF-8 bytes straight to the standard handles, whatever the console code
// page, so that a script reading a pipe sees every name exactly.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>

namespace probe {

inline std::string toUtf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

inline void writeTo(DWORD which, std::string_view bytes)
{
    const HANDLE handle = GetStdHandle(which);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

inline void out(std::string_view bytes) { writeTo(STD_OUTPUT_HANDLE, bytes); }
inline void out(std::wstring_view text) { out(toUtf8(text)); }
inline void err(std::string_view bytes) { writeTo(STD_ERROR_HANDLE, bytes); }

// "U+00DF" style, four digits at least.
inline std::string codeUnit(std::uint32_t unit)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4)
        text += digits[(unit >> shift) & 0xF];
    return text;
}

// Every code unit of a name, so that a reader sees which of two look-alike letters it holds.
inline std::string codeUnits(std::wstring_view text)
{
    std::string units;
    for (const wchar_t unit : text) {
        if (!units.empty())
            units += ' ';
        units += codeUnit(static_cast<std::uint16_t>(unit));
    }
    return units;
}

// Arguments may spell a code unit as \uXXXX, so that a script need not rely on how Wine decodes argv.
inline std::wstring unescape(std::wstring_view argument)
{
    std::wstring text;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument.substr(i, 2) == L"\\u" && i + 6 <= argument.size()) {
            const std::wstring digits(argument.substr(i + 2, 4));
            text += static_cast<wchar_t>(std::wcstoul(digits.c_str(), nullptr, 16));
            i += 5;
        } else {
            text += argument[i];
        }
    }
    return text;
}

inline std::string number(unsigned long long value) { return std::to_string(value); }

} // namespace probe
