/*
 * Tests the Wine registry reader by building system.reg texts in Wine's own layout and checking
 * what `localMachineValue` returns for a key and value name. Helpers assemble the header with its
 * `#arch` line, section lines, value lines and hex data with continuation marks. The table-driven
 * suites run each case twice: once through `fromBytes` on the bytes in memory, and once through
 * `load` on a temporary prefix. The streamed file must therefore read exactly like the whole
 * buffer. Further tests cut a file at every length, feed random junk, and probe the line, value
 * and file size caps. The last suite uses `ScopedFaultHook` to inject errno values on open or
 * read, and checks which broken prefixes give the empty text and which throw a `PlatformError`
 * naming the file.
 */
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/WineRegistry.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::wine::WineRegistry;
using namespace std::string_literals;

// Spelled in upper case and without Wow6432Node, while the sections below say "Software". Lookups
// ignore case, and on a 64-bit prefix the reader also looks in the Wow6432Node copy of this key.
const std::u16string kFsKey = u"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\FlightSimulator";

// Sections as Wine writes them: backslashes doubled inside the brackets, then the modification time.
const std::string kPlain = R"([Software\\Microsoft\\DirectPlay\\Applications\\FlightSimulator] 1700000000)"
                           "\n#time=1da1b2c3d4e5f60\n";
// The 32-bit view of the same key, with no values and no time line of its own; the tests append
// the value lines they need.
const std::string kWow = R"([Software\\Wow6432Node\\Microsoft\\DirectPlay\\Applications\\FlightSimulator] 1700000000)"
                         "\n";
// An unrelated key that also holds a "Path" value, so a match must come from the asked key and not
// from any "Path" line in the file.
const std::string kOther = R"([Software\\Microsoft\\DirectX] 1700000000)"
                           "\n\"Path\"=\"C:\\\\Other\"\n";

std::string header(const std::string &archLine)
{
    // The first line must read exactly like this: a version 1 header, a REGEDIT4 export or a
    // leading BOM gives nothing. The arch line comes before any section, because an arch line
    // placed after the first key is ignored.
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n" + archLine + "\n\n";
}

std::string win32(const std::string &body)
{
    return header("#arch=win32") + body;
}

std::string win64(const std::string &body)
{
    return header("#arch=win64") + body;
}

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb"; used to show that CRLF files read the
// same.
std::string crlf(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string path(const std::string &data)
{
    // `data` is given in the file's own syntax, either a quoted string with its escapes or a typed
    // form such as hex(1):...
    return "\"Path\"=" + data + "\n";
}

// A long value as Wine writes it: hex bytes, a '\' continuation after about 76 columns.
std::string hexText(const std::u16string &text)
{
    std::string out;
    // The column starts partway along, as if the name and type prefix were already on the line.
    // Each byte adds 3, so the first break comes after the 19th byte (20 + 3·19 = 77 > 76) and
    // each later line holds 25 bytes (2 + 3·25 = 77).
    int column = 20;
    auto addByte = [&](unsigned value, bool last) {
        static const char digits[] = "0123456789abcdef";
        out += digits[value >> 4];
        out += digits[value & 15];
        column += 3;
        if (last)
            return;
        out += ',';
        // Breaks only after a comma, never after the last byte, so a continuation mark is always
        // followed by more bytes.
        if (column > 76) {
            out += "\\\n  ";
            column = 2;
        }
    };
    for (const char16_t c : text) {
        // Each UTF-16 unit is written little-endian, low byte first: u"C:" becomes 43,00,3a,00.
        addByte(c & 0xFF, false);
        addByte(c >> 8, false);
    }
    // Two zero bytes end the text as Wine stores it, and the final byte gets no trailing comma.
    addByte(0, false);
    addByte(0, true);
    return out;
}

// 9 + 291 = 300 UTF-16 units, or 602 hex bytes, so the value runs over many continuation lines;
// the non-ASCII unit makes the high bytes non-zero.
const std::u16string kLong300 = std::u16string(u"D:\\Games\\") + std::u16string(291, u'\u00E9');
const std::string kLong600 = "C:\\\\" + std::string(598, 'x');

struct LookupCase
{
    std::string name;
    std::string systemReg;
    // Empty when the lookup must find nothing: the key or value is missing, the value is not text,
    // or the file is damaged.
    std::u16string expected;
    std::u16string key = kFsKey;
    std::u16string value = u"Path";
};

// Makes gtest print a failing parameter by its case name instead of dumping the whole registry
// text.
void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

// Cases pin down which value types give text: quoted strings, str(2), hex(1) and hex(2) do, while
// dword, hex, hex(7) and str(7) give nothing. Hex text drops an odd trailing byte, and the first
// NUL ends it. On win64 an existing Wow6432Node value decides even when it is not text, and only
// its absence falls back to the plain key. A section met twice merges with the earlier one, a
// later value replaces an earlier one, and a damaged repeat keeps the earlier value.
const LookupCase kLookupCases[] = {
    // value forms
    {"String", win32(kPlain + path(R"("C:\\FS98")")), u"C:\\FS98"},
    {"StringKeepsTrailingBackslashAndSpaces", win32(kPlain + path(R"("C:\\Flight Sim 98\\ ")")),
     u"C:\\Flight Sim 98\\ "},
    {"EmptyString", win32(kPlain + path(R"("")")), u""},
    {"ExpandString", win32(kPlain + path(R"(str(2):"%SystemDrive%\\FS98")")), u"%SystemDrive%\\FS98"},
    {"Hex2WithContinuation", win32(kPlain + path("hex(2):43,00,3a,00,5c,00,46,00,\\\n  53,00,39,00,38,00,00,00")),
     u"C:\\FS98"},
    {"Hex1", win32(kPlain + path("hex(1):43,00,3a,00,00,00")), u"C:"},
    {"Hex1WithoutTerminator", win32(kPlain + path("hex(1):43,00,3a,00")), u"C:"},
    {"Hex1OddLength", win32(kPlain + path("hex(1):43,00,3a")), u"C"},
    {"Hex1Empty", win32(kPlain + path("hex(1):")), u""},
    {"Hex2EmbeddedNulEndsText", win32(kPlain + path("hex(2):41,00,00,00,42,00,00,00")), u"A"},
    {"DwordIsNotText", win32(kPlain + path("dword:00000001")), u""},
    {"BinaryIsNotText", win32(kPlain + path("hex:43,00,3a,00,00,00")), u""},
    {"MultiStringIsNotText", win32(kPlain + path("hex(7):43,00,00,00,00,00")), u""},
    {"MultiStringAsStrIsNotText", win32(kPlain + path(R"(str(7):"C:\\FS98")")), u""},
    {"UnknownFormIsNothing", win32(kPlain + path("qword:1")), u""},
    {"DefaultValue", win32(kPlain + "@=\"C:\\\\Default\"\n" + path(R"("C:\\FS98")")), u"C:\\Default", kFsKey,
     u""},
    {"DefaultIsNotAValueNamedAt", win32(kPlain + "@=\"C:\\\\Default\"\n"), u"", kFsKey, u"@"},
    // escapes
    {"Escapes", win32(kPlain + path(R"("a\\b\"c\nd\re\tf")")), u"a\\b\"c\nd\re\tf"},
    {"HexEscapes", win32(kPlain + path(R"("Caf\x00e9 \xe9! \x41 \xg")")), u"Caf\u00E9 \u00E9! A xg"},
    {"HexEscapeSurrogatePair", win32(kPlain + path(R"("\xd83d\xde00")")), u"\U0001F600"},
    {"OctalEscape", win32(kPlain + path(R"("\101\7x")")), u"A\ax"},
    {"NulEscapeEndsText", win32(kPlain + path(R"("C:\\FS98\0junk")")), u"C:\\FS98"},
    {"RawUtf8Bytes", win32(kPlain + path("\"C:\\\\D\xC3\xA9j\xC3\xA0\"")), u"C:\\D\u00E9j\u00E0"},
    // names
    {"KeyAndValueNamesIgnoreCase",
     win32(R"([software\\MICROSOFT\\directplay\\APPLICATIONS\\flightsimulator] 1)"
           "\n\"PATH\"=\"C:\\\\FS98\"\n"),
     u"C:\\FS98", u"Software\\microsoft\\DirectPlay\\Applications\\FlightSimulator", u"pAtH"},
    {"UnicodeUpperCase", win32("[Software\\\\Caf\\x00e9] 1\n\"na\\x00efve\"=\"yes\"\n"), u"yes",
     u"SOFTWARE\\CAF\u00C9", u"NA\u00CFVE"},
    {"EscapedQuoteInValueName", win32(kPlain + "\"Pa\\\"th\"=\"x\"\n"), u"x", kFsKey, u"Pa\"th"},
    {"SpacesAroundEquals", win32(kPlain + "\"Path\" = \"C:\\\\FS98\"\n"), u"C:\\FS98"},
    {"CrLfFile", crlf(win64(kWow + path("hex(1):" + hexText(u"C:\\FS98")))), u"C:\\FS98"},
    // 32-bit view of a 64-bit prefix
    {"Win64BothViewsWowWins", win64(kPlain + path(R"("C:\\Plain")") + kWow + path(R"("C:\\Wow")")), u"C:\\Wow"},
    {"Win64WowFirstInFileStillWins", win64(kWow + path(R"("C:\\Wow")") + kPlain + path(R"("C:\\Plain")")),
     u"C:\\Wow"},
    {"Win64OnlyPlainKey", win64(kPlain + path(R"("C:\\Plain")")), u"C:\\Plain"},
    {"Win64OnlyWowKey", win64(kWow + path(R"("C:\\Wow")")), u"C:\\Wow"},
    {"Win64WowKeyWithoutTheValue", win64(kWow + "\"Other\"=\"1\"\n" + kPlain + path(R"("C:\\Plain")")),
     u"C:\\Plain"},
    {"Win64WowNonTextValueStillDecides", win64(kWow + path("dword:00000001") + kPlain + path(R"("C:\\Plain")")),
     u""},
    {"Win32IgnoresWow", win32(kWow + path(R"("C:\\Wow")") + kPlain + path(R"("C:\\Plain")")), u"C:\\Plain"},
    {"Win32OnlyWowKey", win32(kWow + path(R"("C:\\Wow")")), u""},
    {"NoArchLineIs32Bit", std::string("WINE REGISTRY Version 2\n\n" + kWow + path(R"("C:\\Wow")")), u""},
    {"ArchLineAfterFirstKeyIgnored", win32(kOther + "#arch=win64\n" + kWow + path(R"("C:\\Wow")")), u""},
    // keys met twice, values given twice
    {"SectionTwiceLaterWins", win32(kPlain + path(R"("C:\\First")") + kOther + kPlain + path(R"("C:\\Second")")),
     u"C:\\Second"},
    {"SectionTwiceValuesMerge", win32(kPlain + path(R"("C:\\First")") + kOther + kPlain + "\"Other\"=\"1\"\n"),
     u"C:\\First"},
    {"ValueTwiceLaterWins", win32(kPlain + path(R"("C:\\First")") + path(R"("C:\\Second")")), u"C:\\Second"},
    {"DamagedRepeatKeepsEarlier", win32(kPlain + path(R"("C:\\First")") + path(R"("C:\\Sec)")), u"C:\\First"},
    // long values
    {"LongString", win32(kPlain + path("\"" + kLong600 + "\"")), u"C:\\" + std::u16string(598, u'x')},
    {"LongHex", win32(kPlain + path("hex(1):" + hexText(kLong300))), kLong300},
    // missing and bad input
    {"ValueMissing", win32(kPlain + "\"Other\"=\"C:\\\\FS98\"\n"), u""},
    {"KeyWithoutValues", win32(kPlain + kOther), u""},
    {"KeyMissing", win32(kOther), u""},
    {"SiblingKeyWithLongerName", win32(R"([Software\\Microsoft\\DirectPlay\\Applications\\FlightSimulator2] 1)"
                                       "\n" + path(R"("C:\\FS98")")),
     u""},
    {"SubKey", win32(R"([Software\\Microsoft\\DirectPlay\\Applications\\FlightSimulator\\Sub] 1)"
                     "\n" + path(R"("C:\\FS98")")),
     u""},
    {"ValueBeforeAnyKey", win32(path(R"("C:\\FS98")")), u""},
    {"UnterminatedKeyLine", win32(R"([Software\\Microsoft\\DirectPlay\\Applications\\FlightSimulator 1)"
                                  "\n" + path(R"("C:\\FS98")")),
     u""},
    {"WrongFirstLine", std::string("WINE REGISTRY Version 1\n\n" + kPlain + path(R"("C:\\FS98")")), u""},
    {"RegeditExport", std::string("REGEDIT4\n\n" + kPlain + path(R"("C:\\FS98")")), u""},
    {"BomBeforeFirstLine", std::string("\xEF\xBB\xBFWINE REGISTRY Version 2\n\n" + kPlain + path(R"("C:\\FS98")")),
     u""},
    {"Empty", std::string(), u""},
    {"OnlyFirstLine", std::string("WINE REGISTRY Version 2"s), u""},
    {"TruncatedString", win32(kPlain + "\"Path\"=\"C:\\\\FS"), u""},
    {"TruncatedName", win32(kPlain + "\"Pa"), u""},
    {"TruncatedAfterContinuation", win32(kPlain + path("hex(1):43,00,3a,00,\\")), u""},
    {"TruncatedHexLine", win32(kPlain + "\"Path\"=hex(1):43,00,3a"), u""},
    {"TruncatedHexAfterContinuation", win32(kPlain + "\"Path\"=hex(1):43,00,\\\n  3a,00"), u""},
    {"TruncatedEscape", win32(kPlain + "\"Path\"=\"C:\\"), u""},
    {"HexByteTooLarge", win32(kPlain + path("hex(1):143,00,00,00")), u""},
    {"BinaryJunk", win32(kPlain + "\x00\xFF[\xFE\"\x01\\\n"s + path(R"("C:\\FS98")") + "\x00\x00\xFF\xFF"s),
     u"C:\\FS98"},
    {"JunkWithNulInKeyLine", win32("[Software\\\\Mic\0rosoft] 1\n"s + path(R"("x")")), u""},
};
class WineRegistryLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(WineRegistryLookup, LocalMachineValue)
{
    const WineRegistry registry = WineRegistry::fromBytes(GetParam().systemReg);
    EXPECT_EQ(registry.localMachineValue(GetParam().key, GetParam().value), GetParam().expected);
}

// The file is streamed, not held: it must read the same as the bytes do.
TEST_P(WineRegistryLookup, SameValueStreamedFromTheFile)
{
    // The prefix returned here is the tree's "prefix" folder, so the file written below is the
    // system.reg that `load` reads.
    TempTree tree;
    const std::string prefix = tree.makeWinePrefix();
    tree.writeFile("prefix/system.reg", GetParam().systemReg);
    EXPECT_EQ(WineRegistry::load(prefix).localMachineValue(GetParam().key, GetParam().value), GetParam().expected);
}

// The generator names each instance after the case, so names must stay unique and usable as gtest
// names: letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, WineRegistryLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto &info) { return info.param.name; });

// Every prefix of a good file, and random lines of the format's own characters: no crash, no hang,
// and never a text the file does not hold.
TEST(WineRegistry, CutAnywhereGivesWholeValueOrNothing)
{
    // A win64 file whose plain key holds C:\FS98 as hex and whose later Wow6432Node key holds
    // C:\Wow\FS98, wrapped in unrelated keys. A cut inside the Wow section but before its Path
    // line falls back to the plain value, and a cut inside a hex or quoted value must give nothing
    // rather than part of it.
    const std::string full = win64(kOther + kPlain + path("hex(1):" + hexText(u"C:\\FS98")) + kWow
                                   + path(R"("C:\\Wow\\FS98")") + kOther);
    // Includes length 0, the empty file, and the full length.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        const std::u16string value = WineRegistry::fromBytes(full.substr(0, length)).localMachineValue(kFsKey, u"Path");
        EXPECT_TRUE(value.empty() || value == u"C:\\FS98" || value == u"C:\\Wow\\FS98") << length;
    }
    EXPECT_EQ(WineRegistry::fromBytes(full).localMachineValue(kFsKey, u"Path"), u"C:\\Wow\\FS98");
}

TEST(WineRegistry, RandomJunkNeverCrashes)
{
    // The escaped NUL and high bytes are part of the literal, and `sizeof` also counts the
    // terminating NUL, so both NUL and 0xFF/0xC3 can be picked.
    static const char alphabet[] = "[]\"\\@=:,()#\n\r\t x0123456789abcdefstrhexdwordPATH\0\xFF\xC3";
    // A fixed seed makes every run feed the same 300 texts, so a failing round can be reproduced
    // by its number.
    std::mt19937 random(20240601);
    for (int round = 0; round < 300; ++round) {
        // Starts from a valid win64 header and the looked-up key, so the junk lands inside the
        // section being searched.
        std::string junk = win64(kPlain);
        const auto length = std::uniform_int_distribution<int>(0, 399)(random);
        std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
        for (int i = 0; i < length; ++i)
            junk += alphabet[pick(random)];
        const std::u16string value = WineRegistry::fromBytes(junk).localMachineValue(kFsKey, u"Path");
        // The main check is that parsing returns at all. The size bound catches a result built
        // from bytes the text does not hold, since every text unit the reader decodes costs at
        // least one input byte.
        EXPECT_LE(value.size(), junk.size()) << round;
    }
}

// --- long lines and long values ------------------------------------------------------------------
// Each line is kept up to WineRegistry::kMaxLineBytes and one value's bytes up to as many; the file is
// read in pieces far smaller than that, so lines and values cross the pieces' ends.

constexpr std::size_t kCap = WineRegistry::kMaxLineBytes;

std::string filler(std::size_t size, char c = 'x')
{
    return std::string(size, c);
}

// Twelve bytes: the quoted name, '=', the opening quote and C: followed by an escaped backslash.
const std::string kPathLineStart = "\"Path\"=\"C:\\\\";

// A "Path" line of exactly `size` bytes holding C:\ and x's, without its LF.
std::string pathLineOf(std::size_t size)
{
    // 12 bytes of start, size − 13 x's and the closing quote make exactly `size` bytes, so size
    // must be at least 13.
    return kPathLineStart + filler(size - kPathLineStart.size() - 1) + '"';
}

std::u16string valueOfPathLine(std::size_t size)
{
    return u"C:\\" + std::u16string(size - kPathLineStart.size() - 1, u'x');
}

// hex(1) bytes "41,00,..." of a text, `perLine` bytes a line (0: all on one), with Wine's
// continuation marks.
std::string hexLines(const std::u16string &text, int perLine)
{
    std::string out;
    // Each UTF-16 unit becomes two bytes of "xx," (six characters), plus a little slack.
    out.reserve(text.size() * 6 + 8);
    int onLine = 0;
    auto add = [&](unsigned byte) {
        static const char digits[] = "0123456789abcdef";
        if (!out.empty()) {
            out += ',';
            // A comma goes before every byte but the first. With perLine 25 the break falls after
            // every 25th byte; with 0 the pre-incremented counter never equals it, so everything
            // stays on one line.
            if (++onLine == perLine) {
                out += "\\\n  ";
                onLine = 0;
            }
        }
        out += digits[byte >> 4];
        out += digits[byte & 15];
    };
    for (const char16_t c : text) {
        add(c & 0xFF);
        add(c >> 8);
    }
    // Unlike `hexText`, no terminating zero bytes are added, so these values end without a NUL.
    return out;
}

struct LongCase
{
    std::string name;
    // A generator, so the large texts are built when a case runs rather than stored in the static
    // table.
    std::function<std::string()> systemReg;
    std::u16string expected;
};

void PrintTo(const LongCase &c, std::ostream *os)
{
    *os << c.name;
}

// 200,001 units, so each hex form of it runs across the reader's piece boundaries many times.
const std::u16string kBigText = std::u16string(200'000, u'\u00E9') + u"!";

// Boundary cases: a string line of exactly kCap bytes parses, and a trailing CR is not counted
// against the cap, while one more byte makes the line damaged and keeps any earlier value. A hex
// value of kCap bytes parses and one more byte is damaged; all those bytes on one line exceed the
// line cap. Overlong junk lines are skipped, and an overlong section line still closes the open
// key.
const LongCase kLongCases[] = {
    {"HexValueOverManyLines", [] { return win32(kPlain) + "\"Path\"=hex(2):" + hexLines(kBigText, 25) + "\n"; },
     kBigText},
    {"HexValueOnOneLongLine", [] { return win32(kPlain) + "\"Path\"=hex(2):" + hexLines(kBigText, 0) + "\n"; },
     kBigText},
    {"LongJunkLineBeforeTheKey",
     [] { return header("#arch=win32") + filler(kCap + 5) + "\n" + kPlain + path(R"("C:\\FS98")"); }, u"C:\\FS98"},
    {"LongJunkLineAtTheEndWithoutItsLf",
     [] { return win32(kPlain + path(R"("C:\\FS98")")) + filler(kCap * 2, '\0'); }, u"C:\\FS98"},
    {"LongSectionLineStillClosesTheKey",
     [] { return win32(kPlain + path(R"("C:\\Right")")) + "[" + filler(kCap + 5) + "] 1\n" + path(R"("C:\\Wrong")"); },
     u"C:\\Right"},
    {"LongSectionLineWhoseNameFitsStillOpensTheKey",
     [] {
         // The bracketed name lies wholly inside the kept start of the line; only the padding of
         // spaces after ']' runs past the cap.
         return win32(kOther) + kPlain.substr(0, kPlain.find(']') + 1) + filler(kCap + 5, ' ') + "\n"
             + path(R"("C:\\FS98")");
     },
     u"C:\\FS98"},
    {"StringLineAtTheCap", [] { return win32(kPlain) + pathLineOf(kCap) + "\n"; }, valueOfPathLine(kCap)},
    {"StringLineAtTheCapEndingInCrLf", [] { return win32(kPlain) + pathLineOf(kCap) + "\r\n"; },
     valueOfPathLine(kCap)},
    {"StringLineOverTheCapIsDamaged", [] { return win32(kPlain) + pathLineOf(kCap + 1) + "\n"; }, u""},
    {"StringLineOverTheCapKeepsTheEarlierValue",
     [] { return win32(kPlain + path(R"("C:\\First")")) + pathLineOf(kCap + 1) + "\n"; }, u"C:\\First"},
    {"HexValueAtTheCap",
     [] { return win32(kPlain) + "\"Path\"=hex(1):" + hexLines(std::u16string(kCap / 2, u'y'), 25) + "\n"; },
     std::u16string(kCap / 2, u'y')},
    {"HexValueOverTheCapIsDamaged",
     [] { return win32(kPlain) + "\"Path\"=hex(1):" + hexLines(std::u16string(kCap / 2, u'y'), 25) + ",00\n"; },
     u""},
    {"HexLineOverTheCapIsDamaged",
     [] { return win32(kPlain) + "\"Path\"=hex(1):" + hexLines(std::u16string(kCap / 4, u'y'), 0) + "\n"; }, u""},
    // Wine's reader goes on to the next line at the first '\\' after the bytes, whatever follows it.
    {"ContinuationMarkWithinTheKeptStart",
     [] { return win32(kPlain) + "\"Path\"=hex(1):41,00,\\" + filler(kCap + 5) + "\n  42,00,00,00\n"; }, u"AB"},
};

class WineRegistryLongLines : public ::testing::TestWithParam<LongCase>
{
};

TEST_P(WineRegistryLongLines, SameFromBytesAndStreamedFromTheFile)
{
    // Built once and fed to both readers, so the two lookups see identical bytes.
    const std::string systemReg = GetParam().systemReg();
    EXPECT_EQ(WineRegistry::fromBytes(systemReg).localMachineValue(kFsKey, u"Path"), GetParam().expected);
    TempTree tree;
    const std::string prefix = tree.makeWinePrefix();
    tree.writeFile("prefix/system.reg", systemReg);
    EXPECT_EQ(WineRegistry::load(prefix).localMachineValue(kFsKey, u"Path"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineRegistryLongLines, ::testing::ValuesIn(kLongCases),
                         [](const auto &info) { return info.param.name; });

// A sparse system.reg of the size limit is read to its end; one byte more and it is not read.
TEST(WineRegistry, FileSizeLimitCountsTheBytesRead)
{
    TempTree tree;
    const std::string prefix = tree.makeWinePrefix();
    const std::string systemReg = tree.writeFile("prefix/system.reg", win64(kWow + path(R"("C:\\FS98")")));
    // Extends the small file with a hole of zeros to exactly the limit, so the reader must get
    // through all of it, the zeros reading as junk after the value. ASSERT stops the test if the
    // file system refuses.
    ASSERT_EQ(::truncate(systemReg.c_str(), off_t(WineRegistry::kMaxFileBytes)), 0);
    EXPECT_EQ(WineRegistry::load(prefix).localMachineValue(kFsKey, u"Path"), u"C:\\FS98");
    ASSERT_EQ(::truncate(systemReg.c_str(), off_t(WineRegistry::kMaxFileBytes + 1)), 0);
    // The one extra byte must make `load` or the lookup throw; reaching ADD_FAILURE means the
    // oversized file was read anyway.
    try {
        (void)WineRegistry::load(prefix).localMachineValue(kFsKey, u"Path");
        ADD_FAILURE() << "read";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(platform::toUtf8(error.message()),
                  "Cannot read " + systemReg + ": File too large: it holds more than 256 MiB");
    }
}

// --- reading the prefix ------------------------------------------------------------------------

TEST(WineRegistry, LoadsSystemRegOfThePrefix)
{
    TempTree tree;
    const std::string prefix = tree.makeWinePrefix();
    tree.writeFile("prefix/system.reg", win64(kWow + path(R"("C:\\FS98")")));
    EXPECT_EQ(WineRegistry::load(prefix).localMachineValue(kFsKey, u"Path"), u"C:\\FS98");
}

struct UnreadableCase
{
    // Selects the setup branch taken in the test body.
    std::string kind;
    std::string failure; // what the lookup says, "<file>" standing for system.reg; empty: the empty text
};

void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.kind;
}

class WineRegistryUnreadable : public ::testing::TestWithParam<UnreadableCase>
{
};

// A registry that is not there gives the empty text; one that is there but cannot be read is a
// failure that says why.
TEST_P(WineRegistryUnreadable, GivesEmptyTextOrSaysWhy)
{
    TempTree tree;
    std::string prefix = tree.makeWinePrefix();
    const std::string systemReg = tree.path("prefix/system.reg");
    const std::string kind = GetParam().kind;
    // Both injected faults need a real, readable file in place, so that the open or read actually
    // reaches the hook.
    const bool denied = kind == "OpenDenied" || kind == "ReadFails";
    // FileMissing matches no branch, so the prefix exists but nothing is written at system.reg.
    if (kind == "NoPrefix")
        prefix.clear();
    else if (kind == "PrefixMissing")
        prefix = tree.path("elsewhere");
    else if (kind == "PrefixIsAFile")
        prefix = tree.writeFile("a-file", "x");
    else if (kind == "Folder")
        tree.makeFolder("prefix/system.reg");
    else if (kind == "Pipe")
        ASSERT_EQ(::mkfifo(systemReg.c_str(), 0600), 0);
    else if (kind == "LinkToDevZero")
        ASSERT_EQ(::symlink("/dev/zero", systemReg.c_str()), 0);
    else if (denied)
        tree.writeFile("prefix/system.reg", win32(kPlain + path(R"("C:\\FS98")")));
    // Returns the errno to fake for an operation on any path, or 0 to let it run normally; the
    // hook is in force only while `hook` is alive.
    const platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view) {
        if (kind == "OpenDenied" && op == platform::FileOp::OpenText)
            return EACCES;
        return kind == "ReadFails" && op == platform::FileOp::ReadText ? EIO : 0;
    });
    // Built outside the try: `load` itself must not throw for these prefixes, and any read failure
    // surfaces from the lookup.
    const WineRegistry registry = WineRegistry::load(prefix);
    std::string failure;
    try {
        // If the lookup throws, this EXPECT is skipped and the message is captured; otherwise
        // `failure` stays empty, matching the cases that expect the empty text.
        EXPECT_EQ(registry.localMachineValue(kFsKey, u"Path"), u"");
    } catch (const platform::PlatformError &error) {
        failure = platform::toUtf8(error.message());
    }
    std::string expected = GetParam().failure;
    if (const std::size_t at = expected.find("<file>"); at != std::string::npos)
        expected.replace(at, 6, systemReg);
    EXPECT_EQ(failure, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WineRegistryUnreadable,
    ::testing::Values(UnreadableCase{"NoPrefix", {}}, UnreadableCase{"PrefixMissing", {}},
                      UnreadableCase{"PrefixIsAFile", {}}, UnreadableCase{"FileMissing", {}},
                      UnreadableCase{"Folder", "Cannot open <file>: Is a directory"},
                      UnreadableCase{"Pipe", "Cannot open <file>: Not a regular file"},
                      UnreadableCase{"LinkToDevZero", "Cannot open <file>: Not a regular file"},
                      UnreadableCase{"OpenDenied", "Cannot open <file>: Permission denied"},
                      UnreadableCase{"ReadFails", "Cannot read <file>: Input/output error"}),
    [](const auto &info) { return info.param.kind; });

} // namespace
