// Any bytes as system.reg. What must hold for every lookup:
// - a value never holds a NUL and never has more characters than the file has bytes;
// - a file without CR reads the same with every LF turned into CR LF;
// - the value, written back the way Wine writes it (quoted, str(2): and hex(1): forms), reads back
//   unchanged.
#include "FuzzCheck.h"

#include "platform/WineRegistry.h"

#include <QString>

#include <array>
#include <cctype>
#include <cstdint>

using namespace Qt::Literals::StringLiterals;

namespace {

using platform::WineRegistry;

struct Lookup
{
    QString key;
    QString value;
};

// The installation's own value, plus short names the fuzzer can reach without a dictionary.
const std::array<Lookup, 3> kLookups = {{
    {u"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\FlightSimulator"_s, u"Path"_s},
    {u"SOFTWARE\\A"_s, QString()},
    {u"B"_s, u"v"_s},
}};

const QString kWrittenKey = u"SOFTWARE\\Dialtrim\\Written"_s;

bool isHexDigit(QChar c)
{
    return c.unicode() < 128 && std::isxdigit(c.unicode());
}

bool isOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// Wine's escaping of a quoted text: short escapes where it has them, octal or \x otherwise, with
// the long form only when a digit follows.
QByteArray escapeLikeWine(const QString &text)
{
    static constexpr char kShort[] = ".......abtnvfr.............e....";
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hasNext = i + 1 < text.size();
        if (c > 127) {
            const bool digitNext = hasNext && isHexDigit(text[i + 1]);
            out += QByteArray::number(c, 16).rightJustified(digitNext ? 4 : 0, '0').prepend("\\x");
        } else if (c < 32) {
            if (kShort[c] != '.')
                out += QByteArray("\\") + kShort[c];
            else
                out += QByteArray::number(c, 8).rightJustified(hasNext && isOctalDigit(text[i + 1]) ? 3 : 0, '0').prepend('\\');
        } else {
            if (c == u'\\' || c == u'"')
                out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

// UTF-16LE bytes with their terminating NUL, as hex pairs wrapped the way Wine wraps long lines.
QByteArray hexLikeWine(const QString &text)
{
    QByteArray out;
    int column = 16;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t c = i < text.size() ? text[i].unicode() : 0;
        for (const int byte : {c & 0xFF, c >> 8}) {
            if (!out.isEmpty()) {
                out += ',';
                if (column > 76) {
                    out += "\\\n  ";
                    column = 2;
                }
            }
            out += QByteArray::number(byte, 16).rightJustified(2, '0');
            column += 3;
        }
    }
    return out;
}

QByteArray writtenFile(const QString &value)
{
    const QByteArray quoted = escapeLikeWine(value);
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
           "[Software\\\\Dialtrim\\\\Written] 1700000000\n#time=1da1b2c3d4e5f60\n"
           "\"Quoted\"=\"" + quoted + "\"\n"
           "\"Str2\"=str(2):\"" + quoted + "\"\n"
           "\"Hex1\"=hex(1):" + hexLikeWine(value) + "\n";
}

void checkWrittenBack(const QString &value)
{
    const WineRegistry written = WineRegistry::fromBytes(writtenFile(value));
    FUZZ_CHECK(written.localMachineValue(kWrittenKey, u"Quoted"_s) == value);
    FUZZ_CHECK(written.localMachineValue(kWrittenKey, u"Str2"_s) == value);
    FUZZ_CHECK(written.localMachineValue(kWrittenKey, u"Hex1"_s) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzcheck::bytesOf(data, size);
    const WineRegistry registry = WineRegistry::fromBytes(bytes);
    const bool hasCr = bytes.contains('\r');
    const WineRegistry crlf = WineRegistry::fromBytes(hasCr ? QByteArray() : QByteArray(bytes).replace("\n", "\r\n"));
    for (const Lookup &lookup : kLookups) {
        const QString value = registry.localMachineValue(lookup.key, lookup.value);
        FUZZ_CHECK(!value.contains(QChar(u'\0')));
        FUZZ_CHECK(value.size() <= bytes.size());
        if (!hasCr)
            FUZZ_CHECK(crlf.localMachineValue(lookup.key, lookup.value) == value);
        checkWrittenBack(value);
    }
    return 0;
}
