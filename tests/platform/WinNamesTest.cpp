/*
 * Tests the Windows-style name helpers in platform. upperName, upperNameInto and upperChar map
 * each UTF-16 code unit to its upper case on its own. codeUnitLess and listingLess order names,
 * and isReachableName decides which names a Windows spelling can reach. The parameterized suites
 * draw their cases from constant tables, and each case carries a label that PrintTo shows in
 * failure output. CodeUnitLess reuses the kUpper texts as its inputs, so a row added to kUpper
 * also widens that test.
 */
#include "platform/Text.h"
#include "platform/UpperCaseTable.h"
#include "platform/WinNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One upper-case check: a label for reports, the input, and the expected result, which always has
// the input's length.
struct UpperCase
{
    const char *name;
    std::u16string text;
    std::u16string upper;
};

// gtest calls this to describe a parameter, so failures show the label instead of raw UTF-16 text.
void PrintTo(const UpperCase &c, std::ostream *os)
{
    *os << c.name;
}

// One to one per UTF-16 code unit, with Unicode's simple mapping, as Windows' and Wine's tables;
// nothing outside ASCII maps into ASCII.
const UpperCase kUpper[] = {
    {"Empty", u"", u""},
    {"Lower", u"clock.gau", u"CLOCK.GAU"},
    {"Upper", u"CLOCK.GAU", u"CLOCK.GAU"},
    {"Mixed", u"Alt_Main 2.Gau", u"ALT_MAIN 2.GAU"},
    {"PunctuationAroundLetters", u"`a{z}@[Z]~", u"`A{Z}@[Z]~"},
    {"SharpSStays", u"stra\u00dfe", u"STRA\u00dfE"},
    {"Ligature", u"\ufb00x", u"\ufb00X"},
    {"AccentAfterLower", u"caf\u00e9", u"CAF\u00c9"},
    {"AccentBeforeLower", u"\u00e9t\u00e9", u"\u00c9T\u00c9"},
    {"Greek", u"ABC\u03b1\u03c3", u"ABC\u0391\u03a3"},
    // Wine's table keeps only mappings that go both ways: variant and title-case forms stay.
    {"FinalSigmaStays", u"\u03c2", u"\u03c2"},
    {"MicroSignStays", u"\u00b5", u"\u00b5"},
    {"TitleCaseDigraphStays", u"\u01c5", u"\u01c5"},
    {"LowerCaseDigraph", u"\u01c6", u"\u01c4"},
    {"DotlessIStays", u"\u0131nfo", u"\u0131NFO"},
    {"LongSStays", u"\u017fun", u"\u017fUN"},
    {"DottedCapitalIStays", u"\u0130x", u"\u0130X"},
    {"KelvinSignStays", u"\u212a", u"\u212a"},
    {"YWithDiaeresis", u"\u00ff", u"\u0178"},
    {"Cyrillic", u"\u0436\u0443\u043a", u"\u0416\u0423\u041a"},
    {"FullwidthLetter", u"\uff41", u"\uff21"},
    {"SurrogatePairUnchanged", u"x\U00010428", u"X\U00010428"},
    {"LoneSurrogateUnchanged", std::u16string(u"a") + char16_t(0xd800), std::u16string(u"A") + char16_t(0xd800)},
    {"ReplacementCharacter", u"d\ufffdsseldorf", u"D\ufffdSSELDORF"},
};

class UpperName : public testing::TestWithParam<UpperCase>
{
};

TEST_P(UpperName, MapsEachCodeUnitOnItsOwn)
{
    // Three checks on one case: the returning form, the form that writes into an existing string,
    // and the unchanged length.
    const UpperCase &c = GetParam();
    EXPECT_EQ(platform::upperName(c.text), c.upper);
    // Starts longer than any case so that leftover characters would show if upperNameInto wrote
    // over only a prefix. For "Empty" the string must end up empty.
    std::u16string reused = u"longer storage kept from before";
    platform::upperNameInto(c.text, reused);
    EXPECT_EQ(reused, c.upper);
    // Length is kept because every code unit maps to exactly one code unit; a surrogate pair or a
    // lone surrogate passes through unchanged.
    EXPECT_EQ(platform::upperName(c.text).size(), c.text.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, UpperName, testing::ValuesIn(kUpper));

// No code unit outside ASCII has an upper case inside it: a name Windows cannot reach by an ASCII
// spelling is never found by one ("IDOT.GAU" does not find "ıdot.gau").
TEST(UpperChar, NothingOutsideAsciiMapsIntoAscii)
{
    // Covers all 65408 non-ASCII code units. The counter is unsigned because a char16_t counter
    // could never pass 0xFFFF and the loop would not end.
    for (unsigned c = 0x80; c <= 0xFFFF; ++c)
        EXPECT_GE(platform::upperChar(char16_t(c)), 0x80u) << std::hex << c;
    // In ASCII only a to z change, each down by 32, for example 'a' 0x61 to 'A' 0x41. Neighbours
    // such as '`' and '{' stay as they are.
    for (char16_t c = 0; c < 0x80; ++c)
        EXPECT_EQ(platform::upperChar(c), (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c);
}

TEST(UpperChar, UpperCaseIsItsOwnUpperCase)
{
    // Applying upperChar twice must give the same result as once, for every code unit, so an
    // upper-cased name is already in its final form.
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        const char16_t upper = platform::upperChar(char16_t(c));
        EXPECT_EQ(platform::upperChar(upper), upper) << std::hex << c;
    }
}

TEST(CodeUnitLess, OrdersByUtf16CodeUnits)
{
    // Every pair is compared in both orders, including each text with itself, which must be false.
    std::vector<std::u16string> texts;
    for (const UpperCase &c : kUpper)
        texts.push_back(c.text);
    // 0xFFFF and U+E000 lie above the surrogate range, so by code unit they sort after the pair
    // starting 0xD801 even though that pair's code point is larger.
    texts.push_back(std::u16string(1, char16_t(0xffff)));
    texts.push_back(u"\ue000");
    // "clock" is a prefix of "clock.gau" and must compare less.
    texts.push_back(u"clock");
    for (const std::u16string &a : texts) {
        for (const std::u16string &b : texts) {
            const bool expected = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
            EXPECT_EQ(platform::codeUnitLess(a, b), expected) << platform::toUtf8(a) << " < " << platform::toUtf8(b);
        }
    }
}

// One sort case: names in a scrambled order and the only order listingLess may give.
struct OrderCase
{
    const char *name;
    std::vector<std::u16string> names;
    std::vector<std::u16string> sorted;
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListingLess : public testing::TestWithParam<OrderCase>
{
};

TEST_P(ListingLess, SortsAsWineLists)
{
    std::vector<std::u16string> names = GetParam().names;
    // The upper-case form decides first. "_x" follows "Zulu" because '_' is 0x5F and 'Z' is 0x5A,
    // "#a" (0x23) precedes "9b" (0x39), and "b" precedes "B2" as the shorter prefix.
    std::sort(names.begin(), names.end(), platform::listingLess);
    // The whole vector can be compared because ties broken by the exact names leave only one
    // possible order.
    EXPECT_EQ(names, GetParam().sorted);
}

// By upper-case form code unit by code unit, ties by the exact names: what stays itself in upper
// case (ı, ſ, ß) sorts by its own code unit, after every ASCII letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingLess,
    testing::Values(
        OrderCase{"Ascii",
                  {u"Zulu", u"b", u"_x", u"B2", u"9b", u"Alpha", u"#a"},
                  {u"#a", u"9b", u"Alpha", u"b", u"B2", u"Zulu", u"_x"}},
        OrderCase{"SharpSAfterDoubleS",
                  {u"stra\u00dfe", u"STRASSE", u"Strasse"},
                  {u"STRASSE", u"Strasse", u"stra\u00dfe"}},
        OrderCase{"AccentedTiesByExactName",
                  {u"\u00e9t\u00e9", u"Zulu", u"\u00c9T\u00c9", u"_x"},
                  {u"Zulu", u"_x", u"\u00c9T\u00c9", u"\u00e9t\u00e9"}},
        OrderCase{"DotlessIAfterEveryLetter",
                  {u"\u0131dot", u"idot", u"IDOT", u"zulu", u"_x"},
                  {u"IDOT", u"idot", u"zulu", u"_x", u"\u0131dot"}},
        OrderCase{"LongSAfterDotlessI",
                  {u"\u017fun", u"sun", u"\u0131n", u"\u00e9"},
                  {u"sun", u"\u00e9", u"\u0131n", u"\u017fun"}}),
    [](const testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// One name and whether isReachableName must accept it.
struct ReachCase
{
    const char *name;
    std::u16string text;
    bool reachable;
};

void PrintTo(const ReachCase &c, std::ostream *os)
{
    *os << c.name;
}

const ReachCase kReach[] = {
    {"Plain", u"Cessna", true},
    {"Colon", u"Cessna: 172", true},
    {"Replacement", u"D\ufffdsseldorf", true},
    {"TrailingSpaces", u"Cessna  ", true},
    {"LeadingSpace", u" Cessna", true},
    {"InnerDot", u"Clock.GAU", true},
    {"Empty", u"", false},
    {"EndsInDot", u"Cessna.", false},
    {"Less", u"a<b", false},
    {"Greater", u"a>b", false},
    {"Bar", u"a|b", false},
    {"Quote", u"a\"b", false},
    {"Question", u"a?b", false},
    {"Star", u"a*b", false},
    {"Backslash", u"a\\b", false},
    {"Slash", u"a/b", false},
    {"Tab", u"a\tb", false},
    {"Nul", std::u16string(1, u'\0'), false},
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
