/*
 * Reads a text value under HKEY_LOCAL_MACHINE with the ANSI registry calls. The key path and value
 * name are first converted to the ANSI code page, and a name the code page cannot spell stops the
 * read. The key stays open in an OpenKey, which closes it however the read ends. The value is read
 * into a buffer that grows until the whole value fits, cut at its first NUL, and converted back.
 * Any failure on the way gives the empty text.
 */
#include "Win32Registry.h"

#include "WideText.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace platform::win32 {

namespace {

// A name in the ANSI code page; nullopt when the code page cannot spell it (no key has that name
// for an ANSI program).
std::optional<std::string> ansi(std::u16string_view text)
{
    // Converting zero characters fails, so the empty name is handled before the measuring call.
    if (text.empty())
        return std::string();
    const std::wstring w = wide(text);
    BOOL lossy = FALSE;
    // The first call only measures. `lossy` is set when some character had to be replaced with the
    // default one.
    const int length = ::WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy)
        return std::nullopt;
    std::string bytes(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, w.data(), int(w.size()), bytes.data(), length, nullptr, &lossy);
    return lossy ? std::nullopt : std::optional<std::string>(std::move(bytes));
}

std::u16string fromAnsi(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // The first call only measures the wide length. Bytes that give no length come out as the
    // empty text.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring text(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text.data(), length);
    return fromWide(text);
}

class OpenKey
{
public:
    explicit OpenKey(HKEY key) : m_key(key) {}
    ~OpenKey()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;
    [[nodiscard]] HKEY get() const { return m_key; }

private:
    HKEY m_key;
};

} // namespace

std::u16string Win32Registry::localMachineValue(std::u16string_view keyPath, std::u16string_view valueName) const
{
    const std::optional<std::string> key = ansi(keyPath);
    const std::optional<std::string> value = ansi(valueName);
    if (!key || !value)
        return {};
    HKEY opened = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key->c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return {};
    const OpenKey held(opened);
    // An empty value name is passed as nullptr, which queries the key's default value.
    const char *const name = value->empty() ? nullptr : value->c_str();
    std::vector<BYTE> data(256);
    DWORD type = 0;
    for (;;) {
        DWORD size = DWORD(data.size());
        const LONG status = ::RegQueryValueExA(held.get(), name, nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            // ERROR_MORE_DATA puts the needed size in `size`. The extra byte leaves room beyond
            // the value before the query runs again.
            data.resize(std::size_t(size) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return {};
        // The value need not end with a NUL, so only `size` bytes are taken. Where it holds one or
        // more NULs, the text stops at the first.
        std::string_view text(reinterpret_cast<const char *>(data.data()), std::min<std::size_t>(size, data.size()));
        if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
            text = text.substr(0, nul);
        return fromAnsi(text);
    }
}

} // namespace platform::win32
