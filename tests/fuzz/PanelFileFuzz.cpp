// Any bytes as a panel file, read line by line as the panel scan reads it. What must hold:
// - the file is UTF-8 exactly when its bytes (after a leading byte-order mark) are valid UTF-8;
// - the lines, joined with the terminators that ended them, give back the decoded text;
// - a line holds no CR or LF, and every line but the last had a terminator;
// - the gauge line test and the name extraction agree with the rules written out below with
//   1-based positions, and a name found is a part of its line, without outer spaces or a comma;
// - the line examined as it streams, in pieces of any size, yields the same name (cut to the
//   longest a file can have).
#include "FuzzCheck.h"

#include "analysis/PanelLine.h"
#include "platform/TextFileReader.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QByteArrayView kBom = "\xEF\xBB\xBF";
constexpr char16_t kBomChar = 0xFEFF;

// 1-based position of the first `what` in `text`, 0 when absent.
qsizetype position(const QString &text, QChar what)
{
    return text.indexOf(what) + 1;
}

bool referenceIsGaugeLine(const QString &line)
{
    qsizetype spaces = 0;
    while (spaces < line.size() && line[spaces] == u' ')
        ++spaces;
    const QString t = line.mid(spaces);
    if (t.startsWith(u'\'') && line.toUpper().indexOf(u"GAUGE"_s, 1) >= 0)
        return true;
    return t.size() >= 5 && t.left(5).toUpper() == u"GAUGE"_s;
}

std::optional<QString> referenceName(const QString &line)
{
    const qsizetype c = position(line, u',');
    const qsizetype e = position(line, u'=');
    if (c == 0 || c <= e)
        return std::nullopt;
    QString name = line.mid(e, c - e - 1);
    while (name.startsWith(u' '))
        name.remove(0, 1);
    while (name.endsWith(u' '))
        name.chop(1);
    return name;
}

void checkLine(const QString &line)
{
    FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    const bool gaugeLine = GauModule::isGaugeLine(line);
    FUZZ_CHECK(gaugeLine == referenceIsGaugeLine(line));
    const std::optional<QString> name = GauModule::gaugeNameOfLine(line);
    FUZZ_CHECK(name == referenceName(line));
    FUZZ_CHECK(GauModule::panelLineGauge(line) == (gaugeLine ? name : std::nullopt));
    std::optional<QString> expected = gaugeLine ? name : std::nullopt;
    if (expected)
        expected->truncate(GauModule::PanelLineScanner::kLongestName);
    GauModule::PanelLineScanner scanner;
    for (qsizetype at = 0; at < line.size(); at += 1 + at % 7) {
        if (!scanner.feed(QStringView(line).sliced(at, std::min<qsizetype>(1 + at % 7, line.size() - at))))
            break;
    }
    FUZZ_CHECK(scanner.finish() == expected);
    if (!name)
        return;
    FUZZ_CHECK(line.contains(*name));
    FUZZ_CHECK(!name->contains(u','));
    FUZZ_CHECK(!name->startsWith(u' ') && !name->endsWith(u' '));
    FUZZ_CHECK(GauModule::trimSpaces(*name) == *name);
}

// Whether the decoded text, from pos, goes on with `line` and one terminator (or ends); pos moves on.
// In UTF-8 a byte-order mark at the start of a line is not part of it.
bool consumeLine(const QString &text, qsizetype &pos, const QString &line, bool utf8, bool last)
{
    if (utf8 && pos < text.size() && text[pos] == kBomChar)
        ++pos;
    if (QStringView(text).sliced(pos).left(line.size()) != line)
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
    const QByteArray bytes = fuzzcheck::bytesOf(data, size);
    const QByteArrayView body = QByteArrayView(bytes).startsWith(kBom) ? QByteArrayView(bytes).sliced(kBom.size())
                                                                      : QByteArrayView(bytes);
    // Qt's own decoder tells valid UTF-8; a second mark is kept as a character, as it is in the file.
    QStringDecoder utf8Decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8Decoder(body);
    const bool validUtf8 = !utf8Decoder.hasError();

    platform::TextFileReader reader = platform::TextFileReader::fromBytes(bytes);
    FUZZ_CHECK(reader.isUtf8() == validUtf8);
    const QString text = validUtf8 ? asUtf8 : platform::decodeText(body);
    if (!validUtf8)
        FUZZ_CHECK(text.size() == body.size()); // Windows-1252: one character per byte

    qsizetype pos = 0;
    while (!reader.atEnd()) {
        const QString line = reader.readLine();
        checkLine(line);
        FUZZ_CHECK(consumeLine(text, pos, line, validUtf8, reader.atEnd()));
    }
    FUZZ_CHECK(pos == text.size());
    FUZZ_CHECK(reader.readLine().isEmpty());
    return 0;
}
