#include "analysis/PanelLine.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

using Name = std::optional<std::u16string>;

// The name the scanner gives, as the panel scan takes it: decoded (the lines here are UTF-8), and
// cut to the longest a file can have.
Name nameOf(const std::optional<GauModule::PanelLineScanner::Name> &name)
{
    if (!name)
        return std::nullopt;
    const std::u16string text = platform::fromUtf8(name->bytes);
    return std::u16string(GauModule::cutName(text));
}

struct LineCase
{
    const char *name;
    std::u16string line;
    Name expected;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelLine : public testing::TestWithParam<LineCase>
{
};

TEST_P(PanelLine, YieldsTheGaugeName)
{
    const LineCase &c = GetParam();
    EXPECT_EQ(GauModule::panelLineGauge(c.line), c.expected);
}

// A line that arrives in pieces, however it is cut, yields what the whole line yields.
TEST_P(PanelLine, YieldsTheSameInPieces)
{
    const LineCase &c = GetParam();
    const std::string bytes = platform::toUtf8(c.line);
    GauModule::PanelLineScanner scanner;
    for (std::size_t at = 0; at < bytes.size(); ++at)
        scanner.feed(std::string_view(bytes).substr(at, 1));
    EXPECT_EQ(nameOf(scanner.finish()), c.expected) << "one byte at a time";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        if (scanner.feed(std::string_view(bytes).substr(0, cut)))
            scanner.feed(std::string_view(bytes).substr(cut));
        EXPECT_EQ(nameOf(scanner.finish()), c.expected) << "cut at " << cut;
    }
}

const Name none;

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelLine,
    testing::Values(
        LineCase{"Plain", u"gauge00=  alt_main , 12, 40", u"alt_main"},
        LineCase{"IndentedWithSpaces", u"    gauge00=  alt_main , 12, 40", u"alt_main"},
        LineCase{"IndentedWithTab", u"\tgauge00=  alt_main , 12, 40", none},
        LineCase{"SpacesThenTab", u"  \tgauge00=alt_main,1", none},
        LineCase{"AnyLetterCase", u"gAuGe07=Mixed,1", u"Mixed"},
        LineCase{"FullwidthLetters", u"\uff27\uff21\uff35\uff27\uff25=Wide,1", none},
        LineCase{"AccentedLetter", u"g\u00e1uge00=Accent,1", none},
        LineCase{"ApostropheBeforeGaugeLine", u"'gauge02=compass, 1, 1", u"compass"},
        LineCase{"IndentedApostrophe", u"   'gauge02=compass, 1, 1", u"compass"},
        LineCase{"ApostropheGaugeNoEquals", u"  'old Gauge here , 1", u"'old Gauge here"},
        LineCase{"ApostropheWithoutGauge", u"'gaug=compass, 1", none},
        LineCase{"ApostropheGaugeAfterComma", u"'x=y, gauge", u"y"},
        LineCase{"GaugeNotAtStart", u"x gauge00=compass, 1", none},
        LineCase{"ShorterThanFive", u"gaug", none},
        LineCase{"NoComma", u"gauge00=Compass", none},
        LineCase{"CommaBeforeEquals", u"gauge00, x=Compass", none},
        LineCase{"CommaNoEquals", u"gauge00 Compass , 1", u"gauge00 Compass"},
        LineCase{"EqualsThenComma", u"gauge00=, 1, 1", u""},
        LineCase{"EqualsAfterTheCommaToo", u"gauge00=Compass, 1=2", u"Compass"},
        LineCase{"EqualsOnlyAfterTheComma", u"gauge00 Compass, 1=2", none},
        LineCase{"OnlySpacesBetween", u"gauge00=   , 1", u""},
        LineCase{"InnerCharactersKept", u"gauge00=a=b  c\td ,1", u"a=b  c\td"},
        LineCase{"TabsAroundNameKept", u"gauge00=\tCompass\t,1", u"\tCompass\t"},
        LineCase{"Accents", u"gauge00=D\u00e9j\u00e0 Vu,1", u"D\u00e9j\u00e0 Vu"},
        LineCase{"Nul", u"gauge00=A\0B,1"s, u"A\0B"s},
        LineCase{"NulBeforeGauge", u"\0gauge00=A,1"s, none},
        LineCase{"Section", u"[Window00]", none},
        LineCase{"Empty", u"", none},
        LineCase{"Comment", u"// gauge00=Compass,1", none}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

} // namespace

// No file is named by more than 260 UTF-16 units: a longer name is kept cut, still matching none.
TEST(PanelLineScanner, KeepsALongNameCut)
{
    constexpr std::size_t longest = GauModule::PanelLineScanner::kLongestName;
    const std::u16string fits(longest, u'n');
    const std::u16string tooLong = fits + u"ABCDEF";
    GauModule::PanelLineScanner scanner;
    scanner.feed(platform::toUtf8(u"gauge00=  " + fits + u"   ,1"));
    EXPECT_EQ(nameOf(scanner.finish()), fits);
    scanner.feed(platform::toUtf8(u"gauge00=" + tooLong + u",1"));
    EXPECT_EQ(nameOf(scanner.finish()), fits);
    EXPECT_EQ(GauModule::panelLineGauge(u"gauge00=" + tooLong + u",1"), tooLong);
}

namespace {

// A cut never keeps half of a surrogate pair: a pair whose second unit would fall past the limit
// goes whole, whether the line comes in one piece or byte by byte.
struct CutCase
{
    const char *name;
    std::u16string line;
    std::u16string kept; // what the panel scan keeps of the line's name
};

void PrintTo(const CutCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelLineCut : public testing::TestWithParam<CutCase>
{
};

constexpr std::size_t kLongest = GauModule::PanelLineScanner::kLongestName;
const std::u16string kPair = u"\U0001F6E9"; // one character, two units
const std::u16string kGauge = u"gauge00=";

std::u16string repeated(std::u16string_view text, std::size_t times)
{
    std::u16string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

TEST_P(PanelLineCut, NeverEndsInHalfAPair)
{
    const std::string bytes = platform::toUtf8(GetParam().line);
    GauModule::PanelLineScanner scanner;
    scanner.feed(bytes);
    EXPECT_EQ(nameOf(scanner.finish()), GetParam().kept);
    for (std::size_t at = 0; at < bytes.size(); ++at)
        scanner.feed(std::string_view(bytes).substr(at, 1));
    const Name kept = nameOf(scanner.finish());
    EXPECT_EQ(kept, GetParam().kept) << "one byte at a time";
    ASSERT_TRUE(kept && !kept->empty());
    EXPECT_FALSE(kept->back() >= 0xD800 && kept->back() <= 0xDBFF);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelLineCut,
    testing::Values(
        CutCase{"PairAcrossTheCut", kGauge + std::u16string(kLongest - 1, u'n') + kPair + u"tail,1",
                std::u16string(kLongest - 1, u'n')},
        CutCase{"PairEndingAtTheCut", kGauge + std::u16string(kLongest - 2, u'n') + kPair + u"tail,1",
                std::u16string(kLongest - 2, u'n') + kPair},
        CutCase{"PairsOnly", kGauge + repeated(kPair, kLongest) + u",1", repeated(kPair, (kLongest - 1) / 2)},
        CutCase{"SpaceBeforeThePair", kGauge + std::u16string(kLongest - 2, u'n') + u" " + kPair + u"x,1",
                std::u16string(kLongest - 2, u'n') + u" "},
        CutCase{"NothingAfterTheCutCounts", kGauge + std::u16string(kLongest - 1, u'n') + kPair + u"  x y ,1",
                std::u16string(kLongest - 1, u'n')},
        // Without an "=" before it the name starts at the line; the first "=" starts it afresh.
        CutCase{"FirstEqualsStartsAfresh", u"gauge" + std::u16string(kLongest - 6, u'n') + kPair + u"=Short,1", u"Short"}),
    [](const testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });

// The cut itself, on a decoded name.
TEST(CutName, KeepsWholeCharacters)
{
    const std::u16string fits(kLongest, u'n');
    EXPECT_EQ(GauModule::cutName(fits), fits);
    EXPECT_EQ(GauModule::cutName(fits + u"x"), fits);
    EXPECT_EQ(GauModule::cutName(fits.substr(1) + kPair), fits.substr(1));
    EXPECT_EQ(GauModule::cutName(fits.substr(2) + kPair + u"x"), fits.substr(2) + kPair);
}

// Once a line is known to name no gauge, the rest of it is not wanted.
TEST(PanelLineScanner, WantsNoMoreOfALineThatNamesNoGauge)
{
    GauModule::PanelLineScanner scanner;
    EXPECT_FALSE(scanner.feed("[Window00] and a very long tail"));
    EXPECT_EQ(nameOf(scanner.finish()), std::nullopt);
    EXPECT_FALSE(scanner.feed("gauge00=Compass,1"));
    EXPECT_EQ(nameOf(scanner.finish()), u"Compass");
    EXPECT_TRUE(scanner.feed("gauge00 Compass,1")); // an "=" after the comma would undo the name
    EXPECT_EQ(nameOf(scanner.finish()), u"gauge00 Compass");
}

TEST(TrimSpaces, RemovesOnlyTheSpaceCharacter)
{
    EXPECT_EQ(GauModule::trimSpaces(u"  a b  "), u"a b");
    EXPECT_EQ(GauModule::trimSpaces(u"\ta\t"), u"\ta\t");
    EXPECT_EQ(GauModule::trimSpaces(u"   "), u"");
}
