// The report's JSON is written by our own writer, byte for byte as Qt's QJsonDocument wrote it
// before: the same escapes, the same key order, "panels" appended after the rest.

#include "JsonWriter.h"
#include "ReportOutput.h"

#include "analysis/GaugeList.h"
#include "analysis/PanelReferences.h"
#include "analysis/Views.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string>
#include <vector>

using namespace std::string_literals;
using namespace Qt::StringLiterals;

namespace {

// The code units as they are (QString::fromUtf16 would take a leading U+FEFF for a byte-order mark).
QString qtText(std::u16string_view text)
{
    // char16_t and QChar both hold one UTF-16 code unit, so the cast copies units one for one,
    // lone surrogates included.
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

// A text as Qt's JSON writes it, quotes included.
std::string qtQuoted(std::u16string_view text)
{
    // Writes the text as a one-element compact array and cuts off the brackets: ["x"] is 5 bytes,
    // and mid(1, 3) leaves "x" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{qtText(text)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

struct StringCase
{
    const char *name;
    std::u16string text;
};

void PrintTo(const StringCase &c, std::ostream *os)
{
    *os << c.name;
}

class JsonString : public testing::TestWithParam<StringCase>
{
};

TEST_P(JsonString, IsWhatQtWrites)
{
    const std::u16string &text = GetParam().text;
    EXPECT_EQ(report::json::quoted(text), qtQuoted(text));
    // quotedSize must predict the exact length of quoted, so every case checks the two against
    // each other.
    EXPECT_EQ(report::json::quotedSize(text), report::json::quoted(text).size());
}

// Builds all 32 code units below 0x20, each of which JSON requires to be escaped.
std::u16string everyControlCharacter()
{
    std::u16string text;
    for (char16_t c = 0; c < 0x20; ++c)
        text += c;
    return text;
}

// "Nul" uses the s suffix so the std::u16string keeps the zero and the B after it. The surrogate
// cases check that both writers agree on UTF-16 that is not well formed.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonString,
    testing::Values(StringCase{"Empty", u""},
                    StringCase{"Plain", u"If you will delete unused gauges, you will free up to 4 Kb"},
                    StringCase{"QuoteAndBackslash", u"Odd \"q\" \\ x"},
                    StringCase{"WindowsPath", u"C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg"},
                    StringCase{"Slash", u"a/b"},
                    StringCase{"ShortEscapes", u"\b\f\n\r\t"},
                    StringCase{"EveryControlCharacter", everyControlCharacter()},
                    StringCase{"Nul", u"A\0B"s},
                    StringCase{"Delete", u"a\u007fb"},
                    StringCase{"Latin1", u"D\u00e9j\u00e0 \u00ff"},
                    StringCase{"TwoByteEdges", u"\u0080\u07ff"},
                    StringCase{"ThreeByteEdges", u"\u0800\uffff"},
                    StringCase{"LineSeparators", u"\u2028\u2029"},
                    StringCase{"ByteOrderMark", u"\ufeffx\ufeff"},
                    StringCase{"Replacement", u"\ufffd"},
                    StringCase{"SurrogatePair", u"\U0001F600 \U00010400"},
                    StringCase{"LastCodePoint", u"\U0010FFFF"},
                    StringCase{"LoneHighSurrogate", u"a\xD800z"},
                    StringCase{"LoneLowSurrogate", u"a\xDC00z"},
                    StringCase{"HighSurrogateAtTheEnd", u"a\xDBFF"},
                    StringCase{"SurrogatesInTheWrongOrder", u"\xDC00\xD800"},
                    StringCase{"TwoHighSurrogatesThenALow", u"\xD800\xD801\xDC01"}),
    [](const testing::TestParamInfo<StringCase> &info) { return std::string(info.param.name); });

// --- the whole report -----------------------------------------------------------------------------

struct ReportCase
{
    const char *name;
    std::vector<std::u16string> used;
    std::vector<std::u16string> files;
    // An int16, so the 32767 in AwkwardNames is its largest value.
    std::int16_t count;
    std::u16string space;
    std::vector<std::u16string> missing;
    std::vector<std::u16string> panelFiles;
    // Used positions count from 1 and panel numbers index panelFiles from 0.
    std::vector<std::pair<int, int>> references; // used position, panel file
};

void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

QJsonArray qtArray(const std::vector<std::u16string> &texts)
{
    QJsonArray array;
    for (const std::u16string &text : texts)
        array.append(qtText(text));
    return array;
}

// The report as the program wrote it with Qt: the object, its closing brace dropped, "panels"
// written out from Qt's strings.
std::string qtReport(const ReportCase &c, const GauModule::PanelReferences &references)
{
    // QJsonObject keeps its keys sorted, so the expected text follows that order, not the order
    // listed here.
    const QJsonObject object{{u"used"_s, qtArray(c.used)},
                             {u"files"_s, qtArray(c.files)},
                             {u"count"_s, c.count},
                             {u"space"_s, qtText(c.space)},
                             {u"missing"_s, qtArray(c.missing)}};
    std::string json = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    json.pop_back();
    json += ",\"panels\":{";
    for (std::size_t i = 0; i < c.used.size(); ++i) {
        if (i > 0)
            json += ',';
        json += qtQuoted(c.used[i]) + ":[";
        bool first = true;
        // panelsNaming takes the 1-based used position, hence i + 1; each panel number it returns
        // indexes c.panelFiles.
        for (const std::uint32_t panel : references.panelsNaming(int(i) + 1)) {
            if (!first)
                json += ',';
            first = false;
            json += qtQuoted(c.panelFiles[panel]);
        }
        json += ']';
    }
    json += "}}\n";
    return json;
}

class JsonReport : public testing::TestWithParam<ReportCase>
{
};

TEST_P(JsonReport, IsWhatQtWrote)
{
    const ReportCase &c = GetParam();
    GauModule::GaugeList used;
    for (const std::u16string &name : c.used)
        used.append(name);
    GauModule::GaugeList files;
    for (const std::u16string &entry : c.files)
        files.append(entry);
    GauModule::PanelReferences references;
    // Panel files are added in the order of c.panelFiles, so the panel numbers used in
    // c.references and in qtReport point at the same paths.
    for (const std::u16string &path : c.panelFiles)
        (void)references.addPanelFile(path);
    for (const auto &[position, panel] : c.references)
        references.addReference(position, panel);
    GauModule::MainFields fields;
    // Only the count is set in MainFields; the writer's output is expected to depend on no other
    // field of it.
    fields.nGauToClean = c.count;

    const std::string json = report::jsonReport(used, files, fields, c.space, c.missing, references);
    EXPECT_EQ(json, qtReport(c, references));
}

// One accented path and one with quotes, so the panel values also go through escaping.
const std::vector<std::u16string> kPanels{u"C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg", u"C:\\FS98\\AIRCRAFT\\D\u00e9j\u00e0\\PANEL.CFG",
                                          u"C:\\FS98\\AIRCRAFT\\\"Q\"\\panel.cfg"};

// In Installation, position 2, COMPASS, is named by panels 1 and 0, and positions 1 and 3 each by
// one panel. AwkwardNames has an empty used name, control characters, names repeated in missing
// and the largest int16 count.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReport,
    testing::Values(
        ReportCase{"Nothing", {}, {}, 0, u"", {}, {}, {}},
        ReportCase{"NoPanels", {}, {u"*Clock", u"*Zulu"}, 2, u"If you will delete unused gauges, you will free up to 4 Kb",
                   {}, {}, {}},
        ReportCase{"Installation",
                   {u"alt_main", u"COMPASS", u"D\u00e9j\u00e0"},
                   {u"ALT_MAIN", u"*Clock", u"Compass", u"d\u00e9j\u00e0", u"*Zulu"},
                   2,
                   u"If you will delete unused gauges, you will free up to 4 Kb",
                   {},
                   kPanels,
                   {{1, 1}, {2, 1}, {2, 0}, {3, 0}}},
        ReportCase{"AwkwardNames",
                   {u"Odd \"q\" \\ \t x", u"", u"\U0001F600\u2028", u"ctl\x01\x1f", u"Ghost"},
                   {u" Radio", u"*Zulu", u"Compass", u"*\u00ff\u0800"},
                   32767,
                   u"If you will delete unused gauges, you will free up to 5242 Mb",
                   {u"Odd \"q\" \\ \t x", u"", u"Ghost"},
                   kPanels,
                   {{1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 1}, {4, 0}, {5, 0}, {5, 2}}}),
    [](const testing::TestParamInfo<ReportCase> &info) { return std::string(info.param.name); });

} // namespace
