#include "platform/WinNames.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << text.toStdString();
}
QT_END_NAMESPACE

namespace {

struct UpperCase
{
    const char *name;
    QString text;
    QString upper;
};

void PrintTo(const UpperCase &c, std::ostream *os)
{
    *os << c.name;
}

// One to one per UTF-16 code unit, with Unicode's simple mapping, as Windows' and Wine's tables.
const UpperCase kUpper[] = {
    {"Empty", QString(), QString()},
    {"Lower", u"clock.gau"_s, u"CLOCK.GAU"_s},
    {"Upper", u"CLOCK.GAU"_s, u"CLOCK.GAU"_s},
    {"Mixed", u"Alt_Main 2.Gau"_s, u"ALT_MAIN 2.GAU"_s},
    {"PunctuationAroundLetters", u"`a{z}@[Z]~"_s, u"`A{Z}@[Z]~"_s},
    {"SharpSStays", u"stra\u00dfe"_s, u"STRA\u00dfE"_s},
    {"Ligature", u"\ufb00x"_s, u"\ufb00X"_s},
    {"AccentAfterLower", u"caf\u00e9"_s, u"CAF\u00c9"_s},
    {"AccentBeforeLower", u"\u00e9t\u00e9"_s, u"\u00c9T\u00c9"_s},
    {"Greek", u"ABC\u03b1\u03c2"_s, u"ABC\u0391\u03a3"_s},
    {"DotlessI", u"\u0131nfo"_s, u"INFO"_s},
    {"YWithDiaeresis", u"\u00ff"_s, u"\u0178"_s},
    {"SurrogatePairUnchanged", u"x\U00010428"_s, u"X\U00010428"_s},
    {"LoneSurrogateUnchanged", u"a"_s + QChar(0xd800), u"A"_s + QChar(0xd800)},
    {"ReplacementCharacter", u"d\ufffdsseldorf"_s, u"D\ufffdSSELDORF"_s},
};

class UpperName : public testing::TestWithParam<UpperCase>
{
};

TEST_P(UpperName, MapsEachCodeUnitOnItsOwn)
{
    const UpperCase &c = GetParam();
    EXPECT_EQ(platform::upperName(c.text), c.upper);
    EXPECT_EQ(platform::upperName(QStringView(c.text)), c.upper);
    EXPECT_EQ(platform::upperName(c.text).size(), c.text.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, UpperName, testing::ValuesIn(kUpper));

TEST(CodeUnitLess, OrdersByUtf16CodeUnits)
{
    std::vector<QString> texts;
    for (const UpperCase &c : kUpper)
        texts.push_back(c.text);
    texts.push_back(QString(QChar(0xffff)));
    texts.push_back(u"\ue000"_s);
    texts.push_back(u"clock"_s);
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            const bool expected =
                std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
            EXPECT_EQ(platform::codeUnitLess(a, b), expected) << a.toStdString() << " < " << b.toStdString();
        }
    }
}

TEST(ListingLess, SortsAsWineLists)
{
    QStringList names{u"Zulu"_s, u"b"_s, u"_x"_s, u"B2"_s, u"9b"_s, u"Alpha"_s, u"#a"_s, u"STRASSE"_s,
                      u"stra\u00dfe"_s, u"\u00e9t\u00e9"_s, u"\u00c9T\u00c9"_s};
    std::sort(names.begin(), names.end(), platform::listingLess);
    EXPECT_EQ(names, (QStringList{u"#a"_s, u"9b"_s, u"Alpha"_s, u"b"_s, u"B2"_s, u"STRASSE"_s, u"stra\u00dfe"_s,
                                  u"Zulu"_s, u"_x"_s, u"\u00c9T\u00c9"_s, u"\u00e9t\u00e9"_s}));
}

struct ListedCase
{
    const char *name;
    QByteArray host;
    QString listed;
};

void PrintTo(const ListedCase &c, std::ostream *os)
{
    *os << c.name;
}

// As Wine 8 lists them: a broken sequence is one U+FFFD, up to the byte that showed it broken; a
// sequence cut off by the end takes in the rest of the name; forbidden characters stay.
const ListedCase kListed[] = {
    {"Ascii", "Clock.GAU", u"Clock.GAU"_s},
    {"Utf8", "Caf\xC3\xA9.gau", u"Caf\u00e9.gau"_s},
    {"FourBytes", "\xF0\x9F\x9B\xA9.gau", u"\U0001F6E9.gau"_s},
    {"Colon", "Cessna: 172", u"Cessna: 172"_s},
    {"Forbidden", "a?b*c<d>e|f\"g\\h", u"a?b*c<d>e|f\"g\\h"_s},
    {"ControlCharacter", "a\tb", u"a\tb"_s},
    {"Latin1Byte", "D\xFCsseldorf", u"D\ufffdsseldorf"_s},
    {"LeadThenAscii", "a\xC3(", u"a\ufffd("_s},
    {"CutSequence", "b\xE2\x82.GAU", u"b\ufffd.GAU"_s},
    {"CutFourBytes", "c\xF0\x9F\x98.GAU", u"c\ufffd.GAU"_s},
    {"CutSequenceThenAscii", "j\xE2\x82x.GAU", u"j\ufffdx.GAU"_s},
    {"EncodedSurrogate", "d\xED\xA0\x80", u"d\ufffd\ufffd"_s},
    {"Overlong", "e\xC0\xAF", u"e\ufffd\ufffd"_s},
    {"OverlongThreeBytes", "k\xE0\x80\x80", u"k\ufffd\ufffd"_s},
    {"OverlongFourBytes", "l\xF0\x80\x80\x80", u"l\ufffd\ufffd\ufffd"_s},
    {"AboveUnicode", "f\xF4\x90\x80\x80", u"f\ufffd\ufffd\ufffd"_s},
    {"StrayContinuation", "g\x80", u"g\ufffd"_s},
    {"InvalidLead", "m\xF5\x80", u"m\ufffd\ufffd"_s},
    {"FiveByteForm", "D\xF8\x88\x80\x80\x80", u"D\ufffd\ufffd\ufffd\ufffd\ufffd"_s},
    {"EndTakesTheRest", "q\xE2x", u"q\ufffd"_s},
    {"EndTakesTheRestOfFour", "r\xF0\x9Fx", u"r\ufffd"_s},
    {"EnoughLeftKeepsTheRest", "w\xE2xy", u"w\ufffdxy"_s},
    {"LastScalars", "A\xF4\x8F\xBF\xBF", u"A\U0010ffff"_s},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF" "Bom", u"\ufeffBom"_s},
    {"TrailingSpaceAndDot", "Tail. ", u"Tail. "_s},
};

class ListedName : public testing::TestWithParam<ListedCase>
{
};

TEST_P(ListedName, AsWineShowsIt)
{
    EXPECT_EQ(platform::listedName(GetParam().host), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListedName, testing::ValuesIn(kListed));

struct ReachCase
{
    const char *name;
    QString text;
    bool reachable;
};

void PrintTo(const ReachCase &c, std::ostream *os)
{
    *os << c.name;
}

const ReachCase kReach[] = {
    {"Plain", u"Cessna"_s, true},
    {"Colon", u"Cessna: 172"_s, true},
    {"Replacement", u"D\ufffdsseldorf"_s, true},
    {"TrailingSpaces", u"Cessna  "_s, true},
    {"LeadingSpace", u" Cessna"_s, true},
    {"InnerDot", u"Clock.GAU"_s, true},
    {"Empty", QString(), false},
    {"EndsInDot", u"Cessna."_s, false},
    {"Less", u"a<b"_s, false},
    {"Greater", u"a>b"_s, false},
    {"Bar", u"a|b"_s, false},
    {"Quote", u"a\"b"_s, false},
    {"Question", u"a?b"_s, false},
    {"Star", u"a*b"_s, false},
    {"Backslash", u"a\\b"_s, false},
    {"Slash", u"a/b"_s, false},
    {"Tab", u"a\tb"_s, false},
    {"Nul", QString(QChar(0)), false},
};

class ReachableName : public testing::TestWithParam<ReachCase>
{
};

TEST_P(ReachableName, AsWineReachesIt)
{
    EXPECT_EQ(platform::isReachableName(GetParam().text), GetParam().reachable);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReachableName, testing::ValuesIn(kReach));

} // namespace
