/*
 * Tests platform::WineRegistry, which reads a Wine prefix's system.reg and returns a text value
 * for a key and value name, or an empty string. Helpers build registry bytes in Wine's layout: a
 * header with an arch line, bracketed sections, quoted strings and hex lines with continuations.
 * Most cases are read both from memory with fromBytes and from a file in a TempTree with load, and
 * the two must agree because the file is streamed in pieces. checkedLocalMachineValue throws
 * PlatformError where the plain lookup gives empty text. A ScopedFaultHook injects errno values
 * for opening and reading the file.
 */
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/WineRegistry.h"

#include "TempTree.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iomanip>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// Placed in Qt's namespace so that argument-dependent lookup finds PrintTo for QString.
QT_BEGIN_NAMESPACE
// Readable failures: control and non-ASCII characters as \uXXXX.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"';
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            *os << static_cast<char>(c.unicode());
        else
            *os << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<unsigned>(c.unicode())
                << std::dec;
    }
    *os << '"';
}
QT_END_NAMESPACE

namespace {

using platform::WineRegistry;
using namespace std::string_literals;
using namespace Qt::Literals::StringLiterals;

// Differs in case from the sections in kPlain and kWow ("SOFTWARE" against "Software"), so every
// match also tests case-insensitive key lookup.
const QString kFsKey = u"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\FlightSimulator"_s;

// Sections as Wine writes them: backslashes doubled inside the brackets, then the modification time.
const std::string kPlain = R"([Software\\Microsoft\\DirectPlay\\Applications\\FlightSimulator] 1700000000)"
                           "\n#time=1da1b2c3d4e5f60\n";
// The Wow6432Node copy of the same key, holding the 32-bit view in a win64 prefix.
const std::string kWow = R"([Software\\Wow6432Node\\Microsoft\\DirectPlay\\Applications\\FlightSimulator] 1700000000)"
                         "\n";
// An unrelated key with its own "Path" value, which must never be returned for kFsKey.
const std::string kOther = R"([Software\\Microsoft\\DirectX] 1700000000)"
                           "\n\"Path\"=\"C:\\\\Other\"\n";

QByteArray bytes(const std::string &s)
{
    // Built from data and size so that NUL bytes in strings made with ""s survive; building from a
    // bare char pointer would stop at the first NUL.
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray header(const std::string &archLine)
{
    // The arch line comes before any section, the only place where it counts
    // ("ArchLineAfterFirstKeyIgnored").
    return bytes("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n" + archLine + "\n\n");
}

QByteArray win32(const std::string &body)
{
    return header("#arch=win32") + bytes(body);
}

QByteArray win64(const std::string &body)
{
    return header("#arch=win64") + bytes(body);
}

QByteArray crlf(QByteArray text)
{
    // Replaces every LF, including those in the header, so the whole file uses CRLF.
    return text.replace("\n", "\r\n");
}

std::string path(const std::string &data)
{
    // Data is inserted verbatim, so callers pass it already in the file's escaped form.
    return "\"Path\"=" + data + "\n";
}

// A long value as Wine writes it: hex bytes, a '\' continuation after about 76 columns.
std::string hexText(const std::u16string &text)
{
    std::string out;
    // Starts past the line's opening text. Each byte adds 3 columns for "xx,", so from 20 the 19th
    // byte reaches 77 and the line breaks after it.
    int column = 20;
    auto addByte = [&](unsigned value, bool last) {
        static const char digits[] = "0123456789abcdef";
        out += digits[value >> 4];
        out += digits[value & 15];
        column += 3;
        if (last)
            return;
        out += ',';
        if (column > 76) {
            // Wine's continuation: a backslash, a line break and two spaces of indent, which
            // restart the column count at 2.
            out += "\\\n  ";
            column = 2;
        }
    };
    for (const char16_t c : text) {
        // Low byte first, then high byte, as UTF-16LE.
        addByte(c & 0xFF, false);
        addByte(c >> 8, false);
    }
    // Two zero bytes form the terminator; only the last byte has no trailing comma.
    addByte(0, false);
    addByte(0, true);
    return out;
}

// 9 + 291 = 300 code units, mostly non-ASCII, so the hex form spans many continued lines.
const std::u16string kLong300 = std::u16string(u"D:\\Games\\") + std::u16string(291, u'\u00E9');
const std::string kLong600 = "C:\\\\" + std::string(598, 'x');

// Expected empty text means "not found or not text". A null value name asks for the key's default
// value, written @ in the file.
struct LookupCase
{
    std::string name;
    QByteArray systemReg;
    QString expected;
    QString key = kFsKey;
    QString value = u"Path"_s;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

// Only quoted strings, str(2), hex(1) and hex(2) yield text; dword, hex, hex(7), str(7) and
// unknown forms yield empty. Hex text stops at the first NUL code unit and drops an odd last byte.
// In a win64 file the Wow6432Node section decides whenever it holds the value, even as non-text;
// win32 files and files without an early arch line ignore it. A repeated section merges with the
// earlier one, a later value line replaces an earlier one, and a damaged repeat leaves the earlier
// value in place.
const LookupCase kLookupCases[] = {
    // value forms
    {"String", win32(kPlain + path(R"("C:\\FS98")")), u"C:\\FS98"_s},
    {"StringKeepsTrailingBackslashAndSpaces", win32(kPlain + path(R"("C:\\Flight Sim 98\\ ")")),
     u"C:\\Flight Sim 98\\ "_s},
    {"EmptyString", win32(kPlain + path(R"("")")), QString()},
    {"ExpandString", win32(kPlain + path(R"(str(2):"%SystemDrive%\\FS98")")), u"%SystemDrive%\\FS98"_s},
    {"Hex2WithContinuation", win32(kPlain + path("hex(2):43,00,3a,00,5c,00,46,00,\\\n  53,00,39,00,38,00,00,00")),
     u"C:\\FS98"_s},
    {"Hex1", win32(kPlain + path("hex(1):43,00,3a,00,00,00")), u"C:"_s},
    {"Hex1WithoutTerminator", win32(kPlain + path("hex(1):43,00,3a,00")), u"C:"_s},
    {"Hex1OddLength", win32(kPlain + path("hex(1):43,00,3a")), u"C"_s},
    {"Hex1Empty", win32(kPlain + path("hex(1):")), QString()},
    {"Hex2EmbeddedNulEndsText", win32(kPlain + path("hex(2):41,00,00,00,42,00,00,00")), u"A"_s},
    {"DwordIsNotText", win32(kPlain + path("dword:00000001")), QString()},
    {"BinaryIsNotText", win32(kPlain + path("hex:43,00,3a,00,00,00")), QString()},
    {"MultiStringIsNotText", win32(kPlain + path("hex(7):43,00,00,00,00,00")), QString()},
    {"MultiStringAsStrIsNotText", win32(kPlain + path(R"(str(7):"C:\\FS98")")), QString()},
    {"UnknownFormIsNothing", win32(kPlain + path("qword:1")), QString()},
    {"DefaultValue", win32(kPlain + "@=\"C:\\\\Default\"\n" + path(R"("C:\\FS98")")), u"C:\\Default"_s, kFsKey,
     QString()},
    {"DefaultIsNotAValueNamedAt", win32(kPlain + "@=\"C:\\\\Default\"\n"), QString(), kFsKey, u"@"_s},
    // escapes
    {"Escapes", win32(kPlain + path(R"("a\\b\"c\nd\re\tf")")), u"a\\b\"c\nd\re\tf"_s},
    {"HexEscapes", win32(kPlain + path(R"("Caf\x00e9 \xe9! \x41 \xg")")), u"Caf\u00E9 \u00E9! A xg"_s},
    {"HexEscapeSurrogatePair", win32(kPlain + path(R"("\xd83d\xde00")")), u"\U0001F600"_s},
    {"OctalEscape", win32(kPlain + path(R"("\101\7x")")), u"A\ax"_s},
    {"NulEscapeEndsText", win32(kPlain + path(R"("C:\\FS98\0junk")")), u"C:\\FS98"_s},
    {"RawUtf8Bytes", win32(kPlain + path("\"C:\\\\D\xC3\xA9j\xC3\xA0\"")), u"C:\\D\u00E9j\u00E0"_s},
    // names
    {"KeyAndValueNamesIgnoreCase",
     win32(R"([software\\MICROSOFT\\directplay\\APPLICATIONS\\flightsimulator] 1)"
           "\n\"PATH\"=\"C:\\\\FS98\"\n"),
     u"C:\\FS98"_s, u"Software\\microsoft\\DirectPlay\\Applications\\FlightSimulator"_s, u"pAtH"_s},
    {"UnicodeUpperCase", win32("[Software\\\\Caf\\x00e9] 1\n\"na\\x00efve\"=\"yes\"\n"), u"yes"_s,
     u"SOFTWARE\\CAF\u00C9"_s, u"NA\u00CFVE"_s},
    {"EscapedQuoteInValueName", win32(kPlain + "\"Pa\\\"th\"=\"x\"\n"), u"x"_s, kFsKey, u"Pa\"th"_s},
    {"SpacesAroundEquals", win32(kPlain + "\"Path\" = \"C:\\\\FS98\"\n"), u"C:\\FS98"_s},
    {"CrLfFile", crlf(win64(kWow + path("hex(1):" + hexText(u"C:\\FS98")))), u"C:\\FS98"_s},
    // 32-bit view of a 64-bit prefix
    {"Win64BothViewsWowWins", win64(kPlain + path(R"("C:\\Plain")") + kWow + path(R"("C:\\Wow")")), u"C:\\Wow"_s},
    {"Win64WowFirstInFileStillWins", win64(kWow + path(R"("C:\\Wow")") + kPlain + path(R"("C:\\Plain")")),
     u"C:\\Wow"_s},
    {"Win64OnlyPlainKey", win64(kPlain + path(R"("C:\\Plain")")), u"C:\\Plain"_s},
    {"Win64OnlyWowKey", win64(kWow + path(R"("C:\\Wow")")), u"C:\\Wow"_s},
    {"Win64WowKeyWithoutTheValue", win64(kWow + "\"Other\"=\"1\"\n" + kPlain + path(R"("C:\\Plain")")),
     u"C:\\Plain"_s},
    {"Win64WowNonTextValueStillDecides", win64(kWow + path("dword:00000001") + kPlain + path(R"("C:\\Plain")")),
     QString()},
    {"Win32IgnoresWow", win32(kWow + path(R"("C:\\Wow")") + kPlain + path(R"("C:\\Plain")")), u"C:\\Plain"_s},
    {"Win32OnlyWowKey", win32(kWow + path(R"("C:\\Wow")")), QString()},
    {"NoArchLineIs32Bit", bytes("WINE REGISTRY Version 2\n\n" + kWow + path(R"("C:\\Wow")")), QString()},
    {"ArchLineAfterFirstKeyIgnored", win32(kOther + "#arch=win64\n" + kWow + path(R"("C:\\Wow")")), QString()},
    // keys met twice, values given twice
    {"SectionTwiceLaterWins", win32(kPlain + path(R"("C:\\First")") + kOther + kPlain + path(R"("C:\\Second")")),
     u"C:\\Second"_s},
    {"SectionTwiceValuesMerge", win32(kPlain + path(R"("C:\\First")") + kOther + kPlain + "\"Other\"=\"1\"\n"),
     u"C:\\First"_s},
    {"ValueTwiceLaterWins", win32(kPlain + path(R"("C:\\First")") + path(R"("C:\\Second")")), u"C:\\Second"_s},
    {"DamagedRepeatKeepsEarlier", win32(kPlain + path(R"("C:\\First")") + path(R"("C:\\Sec)")), u"C:\\First"_s},
    // long values
    {"LongString", win32(kPlain + path("\"" + kLong600 + "\"")), u"C:\\"_s + QString(598, u'x')},
    {"LongHex", win32(kPlain + path("hex(1):" + hexText(kLong300))), QString::fromStdU16String(kLong300)},
    // missing and bad input
    {"ValueMissing", win32(kPlain + "\"Other\"=\"C:\\\\FS98\"\n"), QString()},
    {"KeyWithoutValues", win32(kPlain + kOther), QString()},
    {"KeyMissing", win32(kOther), QString()},
    {"SiblingKeyWithLongerName", win32(R"([Software\\Microsoft\\DirectPlay\\Applications\\FlightSimulator2] 1)"
                                       "\n" + path(R"("C:\\FS98")")),
     QString()},
    {"SubKey", win32(R"([Software\\Microsoft\\DirectPlay\\Applications\\FlightSimulator\\Sub] 1)"
                     "\n" + path(R"("C:\\FS98")")),
     QString()},
    {"ValueBeforeAnyKey", win32(path(R"("C:\\FS98")")), QString()},
    {"UnterminatedKeyLine", win32(R"([Software\\Microsoft\\DirectPlay\\Applications\\FlightSimulator 1)"
                                  "\n" + path(R"("C:\\FS98")")),
     QString()},
    {"WrongFirstLine", bytes("WINE REGISTRY Version 1\n\n" + kPlain + path(R"("C:\\FS98")")), QString()},
    {"RegeditExport", bytes("REGEDIT4\n\n" + kPlain + path(R"("C:\\FS98")")), QString()},
    {"BomBeforeFirstLine", bytes("\xEF\xBB\xBFWINE REGISTRY Version 2\n\n" + kPlain + path(R"("C:\\FS98")")),
     QString()},
    {"Empty", QByteArray(), QString()},
    {"OnlyFirstLine", bytes("WINE REGISTRY Version 2"s), QString()},
    {"TruncatedString", win32(kPlain + "\"Path\"=\"C:\\\\FS"), QString()},
    {"TruncatedName", win32(kPlain + "\"Pa"), QString()},
    {"TruncatedAfterContinuation", win32(kPlain + path("hex(1):43,00,3a,00,\\")), QString()},
    {"TruncatedHexLine", win32(kPlain + "\"Path\"=hex(1):43,00,3a"), QString()},
    {"TruncatedHexAfterContinuation", win32(kPlain + "\"Path\"=hex(1):43,00,\\\n  3a,00"), QString()},
    {"TruncatedEscape", win32(kPlain + "\"Path\"=\"C:\\"), QString()},
    {"HexByteTooLarge", win32(kPlain + path("hex(1):143,00,00,00")), QString()},
    {"BinaryJunk", win32(kPlain + "\x00\xFF[\xFE\"\x01\\\n"s + path(R"("C:\\FS98")") + "\x00\x00\xFF\xFF"s),
     u"C:\\FS98"_s},
    {"JunkWithNulInKeyLine", win32("[Software\\\\Mic\0rosoft] 1\n"s + path(R"("x")")), QString()},
};

class WineRegistryLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(WineRegistryLookup, LocalMachineValue)
{
    // fromBytes reads the whole file from memory.
    const WineRegistry registry = WineRegistry::fromBytes(GetParam().systemReg);
    EXPECT_EQ(registry.localMachineValue(GetParam().key, GetParam().value), GetParam().expected);
}

// The file is streamed, not held: it must read the same as the bytes do.
TEST_P(WineRegistryLookup, SameValueStreamedFromTheFile)
{
    TempTree tree;
    // makeWinePrefix and writeFile put the bytes at prefix/system.reg, where load looks for them.
    const QString prefix = tree.makeWinePrefix();
    tree.writeFile(u"prefix/system.reg"_s, GetParam().systemReg);
    // load streams the file, so any case where a line crosses a piece boundary must still give the
    // in-memory answer.
    EXPECT_EQ(WineRegistry::load(prefix).localMachineValue(GetParam().key, GetParam().value), GetParam().expected);
}

// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, WineRegistryLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto &info) { return info.param.name; });

// Every prefix of a good file, and random lines of the format's own characters: no crash, no hang,
// and never a text the file does not hold.
TEST(WineRegistry, CutAnywhereGivesWholeValueOrNothing)
{
    // The plain key holds Path in hex and the Wow key holds it as a string; kOther sits before and
    // after them.
    const QByteArray full = win64(kOther + kPlain + path("hex(1):" + hexText(u"C:\\FS98")) + kWow +
                                  path(R"("C:\\Wow\\FS98")") + kOther);
    // A cut before the Wow value can leave only the plain value readable. A cut inside any value
    // must damage it, not shorten it to "C:\FS".
    for (qsizetype length = 0; length <= full.size(); ++length) {
        const QString value = WineRegistry::fromBytes(full.left(length)).localMachineValue(kFsKey, u"Path"_s);
        EXPECT_TRUE(value.isEmpty() || value == u"C:\\FS98"_s || value == u"C:\\Wow\\FS98"_s) << length;
    }
    // Uncut, the Wow value wins over the plain one.
    EXPECT_EQ(WineRegistry::fromBytes(full).localMachineValue(kFsKey, u"Path"_s), u"C:\\Wow\\FS98"_s);
}

TEST(WineRegistry, RandomJunkNeverCrashes)
{
    // Characters the format gives meaning to, plus NUL, 0xFF and a UTF-8 lead byte. sizeof counts
    // the literal's closing NUL, which bounded(sizeof) can also pick.
    static const char alphabet[] = "[]\"\\@=:,()#\n\r\t x0123456789abcdefstrhexdwordPATH\0\xFF\xC3";
    // A fixed seed makes every run produce the same 300 inputs, so a failure can be reproduced.
    QRandomGenerator random(20240601);
    for (int round = 0; round < 300; ++round) {
        QByteArray junk = win64(kPlain);
        const int length = random.bounded(400);
        for (int i = 0; i < length; ++i)
            junk += alphabet[random.bounded(static_cast<int>(sizeof alphabet))];
        const QString value = WineRegistry::fromBytes(junk).localMachineValue(kFsKey, u"Path"_s);
        // Each decoded character needs at least one input byte, so a longer result would mean text
        // that the file does not hold.
        EXPECT_LE(value.size(), junk.size()) << round;
    }
}

// --- long lines and long values ------------------------------------------------------------------
// Each line is kept up to WineRegistry::kMaxLineBytes and one value's bytes up to as many; the file is
// read in pieces far smaller than that, so lines and values cross the pieces' ends.

constexpr qsizetype kCap = WineRegistry::kMaxLineBytes;

QByteArray filler(qsizetype size, char c = 'x')
{
    // Used both as x's for values and as spaces or NULs for long junk.
    return QByteArray(size, c);
}

// 12 bytes: "Path"=" then C: and an escaped backslash.
const QByteArray kPathLineStart = "\"Path\"=\"C:\\\\";

// A "Path" line of exactly `size` bytes holding C:\ and x's, without its LF.
QByteArray pathLineOf(qsizetype size)
{
    // 12 bytes of start, filler, and a closing quote add up to size; for example, size 20 gives 7
    // x's.
    return kPathLineStart + filler(size - kPathLineStart.size() - 1) + '"';
}

QString valueOfPathLine(qsizetype size)
{
    return u"C:\\"_s + QString(size - kPathLineStart.size() - 1, u'x');
}

// hex(1) bytes "41,00,..." of a text, `perLine` bytes a line, with Wine's continuation marks.
QByteArray hexLines(const QString &text, int perLine)
{
    QByteArray out;
    out.reserve(text.size() * 6 + 8);
    int onLine = 0;
    // Breaks after every perLine bytes. The count rises only on commas, so a perLine of 0 is never
    // met and gives one unbroken line. No terminator bytes are added, unlike in hexText.
    auto add = [&](unsigned byte) {
        static const char digits[] = "0123456789abcdef";
        if (!out.isEmpty()) {
            out += ',';
            if (++onLine == perLine) {
                out += "\\\n  ";
                onLine = 0;
            }
        }
        out += digits[byte >> 4];
        out += digits[byte & 15];
    };
    for (const QChar c : text) {
        add(c.unicode() & 0xFF);
        add(c.unicode() >> 8);
    }
    return out;
}

struct LongCase
{
    std::string name;
    // A function so that large inputs are built only when the test runs.
    std::function<QByteArray()> systemReg;
    QString expected;
};

void PrintTo(const LongCase &c, std::ostream *os)
{
    *os << c.name;
}

// 200001 code units, 400002 bytes as hex(2), far more than one piece of the streamed file.
const QString kBigText = QString(200'000, u'\u00E9') + u"!"_s;

const LongCase kLongCases[] = {
    {"HexValueOverManyLines",
     [] { return win32(kPlain) + "\"Path\"=hex(2):" + hexLines(kBigText, 25) + "\n"; }, kBigText},
    {"HexValueOnOneLongLine", [] { return win32(kPlain) + "\"Path\"=hex(2):" + hexLines(kBigText, 0) + "\n"; },
     kBigText},
    {"LongJunkLineBeforeTheKey",
     [] { return header("#arch=win32") + filler(kCap + 5) + "\n" + bytes(kPlain + path(R"("C:\\FS98")")); }, u"C:\\FS98"_s},
    {"LongJunkLineAtTheEndWithoutItsLf",
     [] { return win32(kPlain + path(R"("C:\\FS98")")) + filler(kCap * 2, '\0'); }, u"C:\\FS98"_s},
    {"LongSectionLineStillClosesTheKey",
     [] { return win32(kPlain + path(R"("C:\\Right")")) + "[" + filler(kCap + 5) + "] 1\n" + bytes(path(R"("C:\\Wrong")")); },
     u"C:\\Right"_s},
    {"LongSectionLineWhoseNameFitsStillOpensTheKey",
     [] {
         // Only the kPlain section name sits before the spaces, so the key's name lies within the
         // kept start of a line that is over the cap.
         return win32(kOther) + bytes(kPlain.substr(0, kPlain.find(']') + 1)) + filler(kCap + 5, ' ') + "\n"
             + bytes(path(R"("C:\\FS98")"));
     },
     u"C:\\FS98"_s},
    {"StringLineAtTheCap", [] { return win32(kPlain) + pathLineOf(kCap) + "\n"; }, valueOfPathLine(kCap)},
    {"StringLineAtTheCapEndingInCrLf", [] { return win32(kPlain) + pathLineOf(kCap) + "\r\n"; },
     valueOfPathLine(kCap)},
    {"StringLineOverTheCapIsDamaged", [] { return win32(kPlain) + pathLineOf(kCap + 1) + "\n"; }, QString()},
    {"StringLineOverTheCapKeepsTheEarlierValue",
     [] { return win32(kPlain + path(R"("C:\\First")")) + pathLineOf(kCap + 1) + "\n"; }, u"C:\\First"_s},
    {"HexValueAtTheCap",
     [] { return win32(kPlain) + "\"Path\"=hex(1):" + hexLines(QString(kCap / 2, u'y'), 25) + "\n"; },
     QString(kCap / 2, u'y')},
    {"HexValueOverTheCapIsDamaged",
     [] { return win32(kPlain) + "\"Path\"=hex(1):" + hexLines(QString(kCap / 2, u'y'), 25) + ",00\n"; },
     QString()},
    {"HexLineOverTheCapIsDamaged",
     [] { return win32(kPlain) + "\"Path\"=hex(1):" + hexLines(QString(kCap / 4, u'y'), 0) + "\n"; }, QString()},
    // Wine's reader goes on to the next line at the first '\\' after the bytes, whatever follows it.
    {"ContinuationMarkWithinTheKeptStart",
     [] { return win32(kPlain) + "\"Path\"=hex(1):41,00,\\" + filler(kCap + 5) + "\n  42,00,00,00\n"; },
     u"AB"_s},
};

class WineRegistryLongLines : public ::testing::TestWithParam<LongCase>
{
};

TEST_P(WineRegistryLongLines, SameFromBytesAndStreamedFromTheFile)
{
    // One set of bytes feeds both readers.
    const QByteArray systemReg = GetParam().systemReg();
    EXPECT_EQ(WineRegistry::fromBytes(systemReg).localMachineValue(kFsKey, u"Path"_s), GetParam().expected);
    TempTree tree;
    const QString prefix = tree.makeWinePrefix();
    tree.writeFile(u"prefix/system.reg"_s, systemReg);
    // The checked lookup is used here so that a read error fails the case instead of passing as
    // empty text.
    EXPECT_EQ(WineRegistry::load(prefix).checkedLocalMachineValue(kFsKey, u"Path"_s), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineRegistryLongLines, ::testing::ValuesIn(kLongCases),
                         [](const auto &info) { return info.param.name; });

// A sparse system.reg of the size limit is read to its end; one byte more and it is not read.
TEST(WineRegistry, FileSizeLimitCountsTheBytesRead)
{
    TempTree tree;
    const QString prefix = tree.makeWinePrefix();
    // The original content stays at the start; truncate then extends the file with zero bytes,
    // which the reader meets as trailing NULs.
    const QString systemReg = tree.writeFile(u"prefix/system.reg"_s, win64(kWow + path(R"("C:\\FS98")")));
    const QByteArray host = QFile::encodeName(systemReg);
    // At exactly kMaxFileBytes the whole file is read and the value is found.
    ASSERT_EQ(::truncate(host.constData(), WineRegistry::kMaxFileBytes), 0);
    EXPECT_EQ(WineRegistry::load(prefix).checkedLocalMachineValue(kFsKey, u"Path"_s), u"C:\\FS98"_s);
    ASSERT_EQ(::truncate(host.constData(), WineRegistry::kMaxFileBytes + 1), 0);
    // One byte more and the plain lookup gives nothing.
    EXPECT_EQ(WineRegistry::load(prefix).localMachineValue(kFsKey, u"Path"_s), QString());
    try {
        (void)WineRegistry::load(prefix).checkedLocalMachineValue(kFsKey, u"Path"_s);
        // Reached only if no exception was thrown.
        ADD_FAILURE() << "read";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot read "_s + systemReg + u": File too large: it holds more than 256 MiB"_s);
    }
}

// --- reading the prefix ------------------------------------------------------------------------

TEST(WineRegistry, LoadsSystemRegOfThePrefix)
{
    TempTree tree;
    const QString prefix = tree.makeWinePrefix();
    tree.writeFile(u"prefix/system.reg"_s, win64(kWow + path(R"("C:\\FS98")")));
    EXPECT_EQ(WineRegistry::load(prefix).localMachineValue(kFsKey, u"Path"_s), u"C:\\FS98"_s);
}

struct UnreadableCase
{
    // Selects how the test spoils the prefix or its system.reg.
    std::string kind;
    QString failure; // what the checked lookup says, "<file>" standing for system.reg; empty: nothing
};

void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.kind;
}

class WineRegistryUnreadable : public ::testing::TestWithParam<UnreadableCase>
{
};

// A registry that cannot be read gives the empty text; the checked lookup says why, unless there is
// no file at all.
TEST_P(WineRegistryUnreadable, GivesEmptyText)
{
    TempTree tree;
    QString prefix = tree.makeWinePrefix();
    const QString systemReg = tree.path(u"prefix/system.reg"_s);
    const std::string kind = GetParam().kind;
    // These two kinds get a good file, so the only failure comes from the fault hook.
    const bool denied = kind == "OpenDenied" || kind == "ReadFails";
    if (kind == "NoPrefix")
        prefix = QString();
    else if (kind == "PrefixMissing")
        prefix = tree.path(u"elsewhere"_s);
    else if (kind == "PrefixIsAFile")
        prefix = tree.writeFile(u"a-file"_s, "x");
    else if (kind == "Folder")
        tree.makeFolder(u"prefix/system.reg"_s);
    else if (kind == "Pipe")
        ASSERT_EQ(::mkfifo(QFile::encodeName(systemReg).constData(), 0600), 0);
    else if (kind == "LinkToDevZero")
        ASSERT_TRUE(QFile::link(u"/dev/zero"_s, systemReg));
    else if (denied)
        tree.writeFile(u"prefix/system.reg"_s, win32(kPlain + path(R"("C:\\FS98")")));
    // Returns EACCES for opening and EIO for reading in those kinds, and 0 for every other
    // operation.
    const platform::ScopedFaultHook hook([&](platform::FileOp op, const QString &) {
        if (kind == "OpenDenied" && op == platform::FileOp::OpenText)
            return EACCES;
        return kind == "ReadFails" && op == platform::FileOp::ReadText ? EIO : 0;
    });
    // load itself does not throw even without a prefix; failures appear only in the checked
    // lookup.
    const WineRegistry registry = WineRegistry::load(prefix);
    EXPECT_EQ(registry.localMachineValue(kFsKey, u"Path"_s), QString());
    QString failure;
    try {
        // Either returns empty text or throws; failure stays empty when nothing is thrown, which
        // is the expectation for the missing prefix and file kinds.
        EXPECT_EQ(registry.checkedLocalMachineValue(kFsKey, u"Path"_s), QString());
    } catch (const platform::PlatformError &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, QString(GetParam().failure).replace(u"<file>"_s, systemReg));
}

// A prefix or file that is missing, or a prefix that is a plain file, gives no message. A folder,
// a pipe or a link to /dev/zero is refused when opened.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WineRegistryUnreadable,
    ::testing::Values(UnreadableCase{"NoPrefix", {}}, UnreadableCase{"PrefixMissing", {}},
                      UnreadableCase{"PrefixIsAFile", {}}, UnreadableCase{"FileMissing", {}},
                      UnreadableCase{"Folder", u"Cannot open <file>: Is a directory"_s},
                      UnreadableCase{"Pipe", u"Cannot open <file>: Not a regular file"_s},
                      UnreadableCase{"LinkToDevZero", u"Cannot open <file>: Not a regular file"_s},
                      UnreadableCase{"OpenDenied", u"Cannot open <file>: Permission denied"_s},
                      UnreadableCase{"ReadFails", u"Cannot read <file>: Input/output error"_s}),
    [](const auto &info) { return info.param.kind; });

} // namespace
