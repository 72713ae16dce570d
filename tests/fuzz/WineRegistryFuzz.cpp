// Any bytes as system.reg. What must hold for every lookup:
// - a value never holds a NUL and never has more characters than the file has bytes;
// - a file without CR reads the same with every LF turned into CR LF;
// - the value, written back the way Wine writes it (quoted, str(2): and hex(1): forms), reads back
//   unchanged.
#include "FuzzCheck.h"

#include "platform/wine/WineRegistry.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using platform::wine::WineRegistry;

struct Lookup
{
    std::u16string key;
    std::u16string value;
};

// The installation's own value, plus short names the fuzzer can reach without a dictionary.
const std::array<Lookup, 3> kLookups = {{
    {u"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\FlightSimulator", u"Path"},
    {u"SOFTWARE\\A", u""},
    {u"B", u"v"},
}};

const std::u16string kWrittenKey = u"SOFTWARE\\Dialtrim\\Written";

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isOctalDigit(char16_t c)
{
    return c >= u'0' && c <= u'7';
}

// `value` in the base, with at least `width` digits.
std::string number(unsigned value, int base, int width)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, base == 16 ? "%0*x" : "%0*o", width, value);
    return digits;
}

// Wine's escaping of a quoted text: short escapes where it has them, octal or \x otherwise, with
// the long form only when a digit follows.
std::string escapeLikeWine(const std::u16string &text)
{
    static constexpr char kShort[] = ".......abtnvfr.............e....";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool hasNext = i + 1 < text.size();
        if (c > 127) {
            const bool digitNext = hasNext && isHexDigit(text[i + 1]);
            out += "\\x" + number(c, 16, digitNext ? 4 : 0);
        } else if (c < 32) {
            if (kShort[c] != '.')
                out += std::string("\\") + kShort[c];
            else
                out += "\\" + number(c, 8, hasNext && isOctalDigit(text[i + 1]) ? 3 : 0);
        } else {
            if (c == u'\\' || c == u'"')
                out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

// UTF-16LE bytes with their terminating NUL, as hex pairs wrapped the way Wine wraps long lines.
std::string hexLikeWine(const std::u16string &text)
{
    std::string out;
    int column = 16;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char16_t c = i < text.size() ? text[i] : 0;
        for (const unsigned byte : {unsigned(c & 0xFF), unsigned(c >> 8)}) {
            if (!out.empty()) {
                out += ',';
                if (column > 76) {
                    out += "\\\n  ";
                    column = 2;
                }
            }
            out += number(byte, 16, 2);
            column += 3;
        }
    }
    return out;
}

std::string writtenFile(const std::u16string &value)
{
    const std::string quoted = escapeLikeWine(value);
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
           "[Software\\\\Dialtrim\\\\Written] 1700000000\n#time=1da1b2c3d4e5f60\n"
           "\"Quoted\"=\"" + quoted + "\"\n"
           "\"Str2\"=str(2):\"" + quoted + "\"\n"
           "\"Hex1\"=hex(1):" + hexLikeWine(value) + "\n";
}

void checkWrittenBack(const std::u16string &value)
{
    const WineRegistry written = WineRegistry::fromBytes(writtenFile(value));
    FUZZ_CHECK(written.localMachineValue(kWrittenKey, u"Quoted") == value);
    FUZZ_CHECK(written.localMachineValue(kWrittenKey, u"Str2") == value);
    FUZZ_CHECK(written.localMachineValue(kWrittenKey, u"Hex1") == value);
}

std::string withCrLf(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes = fuzzcheck::bytesOf(data, size);
    const WineRegistry registry = WineRegistry::fromBytes(bytes);
    const bool hasCr = bytes.find('\r') != std::string::npos;
    const WineRegistry crlf = WineRegistry::fromBytes(hasCr ? std::string() : withCrLf(bytes));
    for (const Lookup &lookup : kLookups) {
        const std::u16string value = registry.localMachineValue(lookup.key, lookup.value);
        FUZZ_CHECK(value.find(u'\0') == std::u16string::npos);
        FUZZ_CHECK(value.size() <= bytes.size());
        if (!hasCr)
            FUZZ_CHECK(crlf.localMachineValue(lookup.key, lookup.value) == value);
        checkWrittenBack(value);
    }
    return 0;
}
