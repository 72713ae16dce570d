// Any bytes as a panel file, read line by line as the panel scan reads it. What must hold:
// - the file is UTF-8 exactly when its bytes (after a leading byte-order mark) are valid UTF-8;
// - the lines, joined with the terminators that ended them, give back the decoded text;
// - a line holds no CR or LF, and every line but the last had a terminator;
// - a line read as bytes decodes to the line read as text;
// - the gauge line test and the name extraction agree with the rules written out below with
//   1-based positions, and a name found is a part of its line, without outer spaces or a comma;
// - the line's bytes examined as they stream, in pieces of any size, yield the same name (cut to
//   the longest a file can have), in UTF-8 and in Windows-1252 alike.
#include "FuzzCheck.h"

#include "analysis/PanelLine.h"
#include "platform/Text.h"
#include "platform/TextFileReader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr char16_t kBomChar = 0xFEFF;

// The length of the UTF-8 sequence a lead byte opens and the range its second byte must lie in,
// by Unicode's table of well-formed byte sequences; length 0 for a byte that opens none.
struct Lead
{
    std::size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead leadOf(unsigned char b)
{
    if (b <= 0x7F)
        return {1};
    if (b >= 0xC2 && b <= 0xDF)
        return {2};
    if (b == 0xE0)
        return {3, 0xA0};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3};
    if (b == 0xF0)
        return {4, 0x90};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    if (b >= 0xF1 && b <= 0xF3)
        return {4};
    return {0};
}

bool isValidUtf8(std::string_view bytes)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    for (std::size_t i = 0; i < bytes.size();) {
        const Lead lead = leadOf(byte(i));
        if (lead.length == 0 || i + lead.length > bytes.size())
            return false;
        if (lead.length > 1 && (byte(i + 1) < lead.low || byte(i + 1) > lead.high))
            return false;
        for (std::size_t k = 2; k < lead.length; ++k) {
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
                return false;
        }
        i += lead.length;
    }
    return true;
}

// 1-based position of the first `what` in `text`, 0 when absent.
std::size_t position(std::u16string_view text, char16_t what)
{
    const std::size_t at = text.find(what);
    return at == std::u16string_view::npos ? 0 : at + 1;
}

// Only ASCII letters upper-case to the letters of "GAUGE".
std::u16string asciiUpper(std::u16string_view text)
{
    std::u16string upper(text);
    for (char16_t &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - (u'a' - u'A'));
    }
    return upper;
}

bool referenceIsGaugeLine(std::u16string_view line)
{
    std::size_t spaces = 0;
    while (spaces < line.size() && line[spaces] == u' ')
        ++spaces;
    const std::u16string_view t = line.substr(spaces);
    if (t.starts_with(u'\'') && asciiUpper(line).find(u"GAUGE", 1) != std::u16string::npos)
        return true;
    return t.size() >= 5 && asciiUpper(t.substr(0, 5)) == u"GAUGE";
}

std::optional<std::u16string> referenceName(std::u16string_view line)
{
    const std::size_t c = position(line, u',');
    const std::size_t e = position(line, u'=');
    if (c == 0 || c <= e)
        return std::nullopt;
    std::u16string name(line.substr(e, c - e - 1));
    while (name.starts_with(u' '))
        name.erase(0, 1);
    while (name.ends_with(u' '))
        name.pop_back();
    return name;
}

// The name the scanner takes from the line's bytes, decoded as the panel scan decodes it.
std::optional<std::u16string> scannedName(std::string_view lineBytes, const platform::TextFileReader &reader)
{
    GauModule::PanelLineScanner scanner;
    for (std::size_t at = 0; at < lineBytes.size(); at += 1 + at % 7) {
        if (!scanner.feed(lineBytes.substr(at, std::min<std::size_t>(1 + at % 7, lineBytes.size() - at))))
            break;
    }
    const std::optional<GauModule::PanelLineScanner::Name> name = scanner.finish();
    if (!name)
        return std::nullopt;
    if (name->ascii) {
        FUZZ_CHECK(std::all_of(name->bytes.begin(), name->bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        return platform::fromLatin1(name->bytes.substr(0, GauModule::PanelLineScanner::kLongestName));
    }
    std::u16string decoded;
    reader.decodeInto(name->bytes, decoded);
    return std::u16string(GauModule::cutName(decoded));
}

void checkLine(std::u16string_view line, std::string_view lineBytes, const platform::TextFileReader &reader)
{
    FUZZ_CHECK(line.find(u'\r') == std::u16string_view::npos && line.find(u'\n') == std::u16string_view::npos);
    const bool gaugeLine = GauModule::isGaugeLine(line);
    FUZZ_CHECK(gaugeLine == referenceIsGaugeLine(line));
    const std::optional<std::u16string> name = GauModule::gaugeNameOfLine(line);
    FUZZ_CHECK(name == referenceName(line));
    FUZZ_CHECK(GauModule::panelLineGauge(line) == (gaugeLine ? name : std::nullopt));
    std::optional<std::u16string> expected = gaugeLine ? name : std::nullopt;
    if (expected)
        expected = std::u16string(GauModule::cutName(*expected));
    FUZZ_CHECK(scannedName(lineBytes, reader) == expected);
    if (!name)
        return;
    FUZZ_CHECK(line.find(*name) != std::u16string_view::npos);
    FUZZ_CHECK(name->find(u',') == std::u16string::npos);
    FUZZ_CHECK(!name->starts_with(u' ') && !name->ends_with(u' '));
    FUZZ_CHECK(GauModule::trimSpaces(*name) == *name);
}

// Whether the decoded text, from pos, goes on with `line` and one terminator (or ends); pos moves on.
// In UTF-8 a byte-order mark at the start of a line is not part of it.
bool consumeLine(std::u16string_view text, std::size_t &pos, std::u16string_view line, bool utf8, bool last)
{
    if (utf8 && pos < text.size() && text[pos] == kBomChar)
        ++pos;
    if (text.substr(pos).substr(0, line.size()) != line)
        return false;
    pos += line.size();
    if (pos == text.size())
        return last;
    if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
        pos += 2;
    else if (text[pos] == u'\r' || text[pos] == u'\n')
        ++pos;
    else
        return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes = fuzzcheck::bytesOf(data, size);
    const std::string_view body = std::string_view(bytes).starts_with(kBom) ? std::string_view(bytes).substr(kBom.size())
                                                                            : std::string_view(bytes);
    // A second mark is kept as a character, as it is in the file.
    const bool validUtf8 = isValidUtf8(body);

    platform::TextFileReader reader = platform::TextFileReader::fromBytes(bytes);
    platform::TextFileReader bytesReader = platform::TextFileReader::fromBytes(bytes);
    FUZZ_CHECK(reader.isUtf8() == validUtf8);
    FUZZ_CHECK(bytesReader.isUtf8() == validUtf8);
    const std::u16string text = validUtf8 ? platform::fromUtf8(body) : platform::decodeText(body);
    if (!validUtf8)
        FUZZ_CHECK(text.size() == body.size()); // Windows-1252: one character per byte

    std::size_t pos = 0;
    std::string lineBytes;
    while (!reader.atEnd()) {
        const std::u16string line = reader.readLine();
        FUZZ_CHECK(!bytesReader.atEnd());
        lineBytes.clear();
        bytesReader.readLineBytes([&lineBytes](std::string_view piece) {
            lineBytes += piece;
            return true;
        });
        std::u16string decoded;
        bytesReader.decodeInto(lineBytes, decoded);
        FUZZ_CHECK(decoded == line);
        checkLine(line, lineBytes, bytesReader);
        FUZZ_CHECK(consumeLine(text, pos, line, validUtf8, reader.atEnd()));
    }
    FUZZ_CHECK(bytesReader.atEnd());
    FUZZ_CHECK(pos == text.size());
    FUZZ_CHECK(reader.readLine().empty());
    return 0;
}
