#include "platform/wine/HostNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ListedCase
{
    const char *name;
    std::string host;
    std::u16string listed;
};

void PrintTo(const ListedCase &c, std::ostream *os)
{
    *os << c.name;
}

// As Wine 8 lists them: a broken sequence is one U+FFFD, up to the byte that showed it broken; a
// sequence cut off by the end takes in the rest of the name; forbidden characters stay.
const ListedCase kListed[] = {
    {"Ascii", "Clock.GAU", u"Clock.GAU"},
    {"Utf8", "Caf\xC3\xA9.gau", u"Caf\u00e9.gau"},
    {"FourBytes", "\xF0\x9F\x9B\xA9.gau", u"\U0001F6E9.gau"},
    {"Colon", "Cessna: 172", u"Cessna: 172"},
    {"Forbidden", "a?b*c<d>e|f\"g\\h", u"a?b*c<d>e|f\"g\\h"},
    {"ControlCharacter", "a\tb", u"a\tb"},
    {"Latin1Byte", "D\xFCsseldorf", u"D\ufffdsseldorf"},
    {"LeadThenAscii", "a\xC3(", u"a\ufffd("},
    {"CutSequence", "b\xE2\x82.GAU", u"b\ufffd.GAU"},
    {"CutFourBytes", "c\xF0\x9F\x98.GAU", u"c\ufffd.GAU"},
    {"CutSequenceThenAscii", "j\xE2\x82x.GAU", u"j\ufffdx.GAU"},
    {"EncodedSurrogate", "d\xED\xA0\x80", u"d\ufffd\ufffd"},
    {"Overlong", "e\xC0\xAF", u"e\ufffd\ufffd"},
    {"OverlongThreeBytes", "k\xE0\x80\x80", u"k\ufffd\ufffd"},
    {"OverlongFourBytes", "l\xF0\x80\x80\x80", u"l\ufffd\ufffd\ufffd"},
    {"AboveUnicode", "f\xF4\x90\x80\x80", u"f\ufffd\ufffd\ufffd"},
    {"StrayContinuation", "g\x80", u"g\ufffd"},
    {"InvalidLead", "m\xF5\x80", u"m\ufffd\ufffd"},
    {"FiveByteForm", "D\xF8\x88\x80\x80\x80", u"D\ufffd\ufffd\ufffd\ufffd\ufffd"},
    {"EndTakesTheRest", "q\xE2x", u"q\ufffd"},
    {"EndTakesTheRestOfFour", "r\xF0\x9Fx", u"r\ufffd"},
    {"EnoughLeftKeepsTheRest", "w\xE2xy", u"w\ufffdxy"},
    {"LastScalars", "A\xF4\x8F\xBF\xBF", u"A\U0010ffff"},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF" "Bom", u"\ufeffBom"},
    {"TrailingSpaceAndDot", "Tail. ", u"Tail. "},
};

class ListedName : public testing::TestWithParam<ListedCase>
{
};

TEST_P(ListedName, AsWineShowsIt)
{
    EXPECT_EQ(platform::wine::listedName(GetParam().host), GetParam().listed);
}

// Written into storage of the host name's length, as a folder reading does: never more units.
TEST_P(ListedName, FitsInTheHostNamesLength)
{
    const std::string &host = GetParam().host;
    std::u16string out(host.size() + 1, u'#');
    const std::size_t units = platform::wine::listedNameInto(host, out.data());
    EXPECT_LE(units, host.size());
    EXPECT_EQ(out.substr(0, units), GetParam().listed);
    EXPECT_EQ(out.back(), u'#');
}

INSTANTIATE_TEST_SUITE_P(Cases, ListedName, testing::ValuesIn(kListed));

} // namespace
