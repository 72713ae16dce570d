// The registry as the Win32 build reads it: values written into a key of the test's own below
// HKEY_LOCAL_MACHINE\SOFTWARE (in Wine's prefix of the build; on Windows it needs an administrator),
// read back through Win32Registry.
#include "platform/PlatformError.h"
#include "platform/win32/Win32Registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A key of the test's own, removed with its values when the test ends.
class TestKey
{
public:
    // The process id in the key's name gives each concurrently running test process a key of its
    // own.
    TestKey() : m_path(L"SOFTWARE\\DialtrimTest-" + std::to_wstring(::GetCurrentProcessId()))
    {
        // If the key cannot be created, for example without an administrator, m_key stays null and
        // created() reports false, so callers skip instead of writing.
        m_created = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                                      nullptr) == ERROR_SUCCESS;
    }
    ~TestKey()
    {
        // An uncreated key has nothing to close or remove.
        if (!m_created)
            return;
        // Every value recorded by set is deleted, then the handle is closed before the key itself
        // is deleted.
        for (const std::wstring &name : m_values)
            ::RegDeleteValueW(m_key, name.c_str());
        ::RegCloseKey(m_key);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_path.c_str());
    }
    // Copying is deleted so that only one object closes the handle and deletes the key.
    TestKey(const TestKey &) = delete;
    TestKey &operator=(const TestKey &) = delete;

    [[nodiscard]] bool created() const { return m_created; }
    // Each wchar_t is carried over unit for unit, which keeps the text as is where wchar_t is 16
    // bits, as on Windows.
    [[nodiscard]] std::u16string path() const { return std::u16string(m_path.begin(), m_path.end()); }

    void set(const std::wstring &name, DWORD type, const void *data, DWORD size)
    {
        // An empty name is passed as null, which writes the key's unnamed default value. A failed
        // write returns from set through ASSERT_EQ before the name is recorded.
        ASSERT_EQ(::RegSetValueExW(m_key, name.empty() ? nullptr : name.c_str(), 0, type,
                                   static_cast<const BYTE *>(data), size),
                  ERROR_SUCCESS);
        m_values.push_back(name);
    }
    // The size counts the terminating nul: "C:\FS98" has 7 characters, so 8 * 2 = 16 bytes. A text
    // with an embedded nul is written in full, including what follows the nul.
    void setText(const std::wstring &name, DWORD type, const std::wstring &text)
    {
        set(name, type, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
    }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
    bool m_created = false;
    std::vector<std::wstring> m_values;
};

// The text a value of ANSI-coded text becomes when read back: the system's code page decides.
std::u16string throughAnsi(const std::wstring &text)
{
    char bytes[512] = {};
    // A failed conversion returns 0, so the second call converts nothing and the result is empty.
    const int length = ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), bytes, sizeof bytes, nullptr, nullptr);
    wchar_t back[512] = {};
    // Characters the code page lacks come back as its default character, which is what the
    // registry read is expected to yield too.
    const int count = ::MultiByteToWideChar(CP_ACP, 0, bytes, length, back, 512);
    return std::u16string(back, back + count);
}

struct ValueCase
{
    const char *name;
    DWORD type;
    std::wstring stored;
    std::u16string expected;
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class RegistryValue : public testing::TestWithParam<ValueCase>
{
};

TEST_P(RegistryValue, ReadsTextValuesOnly)
{
    TestKey key;
    if (!key.created())
        GTEST_SKIP() << "HKEY_LOCAL_MACHINE cannot be written (no administrator)";
    // The value is written with the case's own type, so a REG_MULTI_SZ shows that only plain and
    // expandable text are read.
    key.setText(L"Path", GetParam().type, GetParam().stored);
    EXPECT_EQ(platform::win32::Win32Registry().localMachineValue(key.path(), u"Path"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegistryValue,
    testing::Values(ValueCase{"Text", REG_SZ, L"C:\\FS98", u"C:\\FS98"},
                    ValueCase{"TrailingBackslashAndSpaces", REG_SZ, L"C:\\FS98 \\ ", u"C:\\FS98 \\ "},
                    ValueCase{"Expandable", REG_EXPAND_SZ, L"%SystemDrive%\\FS98", u"%SystemDrive%\\FS98"},
                    ValueCase{"Empty", REG_SZ, L"", u""},
                    ValueCase{"Long", REG_SZ, L"C:\\" + std::wstring(300, L'x'), u"C:\\" + std::u16string(300, u'x')},
                    ValueCase{"EndsAtItsFirstNul", REG_SZ, std::wstring(L"C:\\FS98\0junk", 12), u"C:\\FS98"},
                    ValueCase{"NotText", REG_MULTI_SZ, L"C:\\FS98", u""},
                    ValueCase{"AnsiCodePage", REG_SZ, L"C:\\Caf\u00E9\\\u0416", throughAnsi(L"C:\\Caf\u00E9\\\u0416")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Registry, MissingKeyOrValueIsTheEmptyText)
{
    TestKey key;
    if (!key.created())
        GTEST_SKIP() << "HKEY_LOCAL_MACHINE cannot be written (no administrator)";
    const DWORD number = 42;
    key.set(L"Number", REG_DWORD, &number, sizeof number);
    key.setText(L"", REG_SZ, L"the default value");
    const platform::win32::Win32Registry registry;
    EXPECT_EQ(registry.localMachineValue(key.path(), u"Path"), u"");
    EXPECT_EQ(registry.localMachineValue(key.path() + u"\\Missing", u"Path"), u"");
    EXPECT_EQ(registry.localMachineValue(key.path(), u"Number"), u"");
    // The empty value name reads the default value written just above.
    EXPECT_EQ(registry.localMachineValue(key.path(), u""), u"the default value");
    // The appended character names a subkey that was never created.
    EXPECT_EQ(registry.localMachineValue(key.path() + u"\u0416", u"Path"), u"");
}

} // namespace
