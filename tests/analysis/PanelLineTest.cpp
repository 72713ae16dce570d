/*
 * Checks how a panel line yields a gauge name, both through panelLineGauge on a whole line and
 * through PanelLineScanner fed in pieces. Each LineCase pairs a line with the expected name, or
 * nullopt when the line names none. The same cases run whole, one UTF-16 unit at a time and cut at
 * every position, and the results must agree. One scanner is reused, and each finish() ends a line
 * before the next is fed. Further tests cover the scanner's kLongestName cap, surrogate pairs at
 * that cap, what feed's result means, and trimSpaces.
 */
#include "analysis/PanelLine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LineCase
{
    const char *name;
    QString line;
    // An empty QString means the line names the empty name, which is different from naming
    // nothing.
    std::optional<QString> expected;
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
    GauModule::PanelLineScanner scanner;
    // Feeding one unit at a time splits the line everywhere, including between the two units of a
    // pair.
    for (const QChar unit : c.line)
        scanner.feed(QStringView(&unit, 1));
    EXPECT_EQ(scanner.finish(), c.expected) << "one character at a time";
    // cut runs from 0 to size, so an empty first piece and an empty second piece are both fed.
    for (qsizetype cut = 0; cut <= c.line.size(); ++cut) {
        // feed returns whether the scanner still wants this line. When it returns false, the rest
        // is not fed, so the result must already be settled at that point.
        if (scanner.feed(QStringView(c.line).first(cut)))
            scanner.feed(QStringView(c.line).sliced(cut));
        EXPECT_EQ(scanner.finish(), c.expected) << "cut at " << cut;
    }
}

// Shorthand for the cases that name no gauge.
const std::optional<QString> none;

// Only spaces may come before the line's start. The line must begin with "gauge" in ASCII letters
// of any case, or with an apostrophe and contain "gauge" anywhere. A comma is required. With no
// "=", the name is the text before the first comma. An "=" found only after that comma names
// nothing. Otherwise the name runs from the first "=" to the next comma, with only spaces trimmed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelLine,
    testing::Values(
        LineCase{"Plain", u"gauge00=  alt_main , 12, 40"_s, u"alt_main"_s},
        LineCase{"IndentedWithSpaces", u"    gauge00=  alt_main , 12, 40"_s, u"alt_main"_s},
        LineCase{"IndentedWithTab", u"\tgauge00=  alt_main , 12, 40"_s, none},
        LineCase{"SpacesThenTab", u"  \tgauge00=alt_main,1"_s, none},
        LineCase{"AnyLetterCase", u"gAuGe07=Mixed,1"_s, u"Mixed"_s},
        LineCase{"FullwidthLetters", u"\uff27\uff21\uff35\uff27\uff25=Wide,1"_s, none},
        LineCase{"AccentedLetter", u"g\u00e1uge00=Accent,1"_s, none},
        LineCase{"ApostropheBeforeGaugeLine", u"'gauge02=compass, 1, 1"_s, u"compass"_s},
        LineCase{"IndentedApostrophe", u"   'gauge02=compass, 1, 1"_s, u"compass"_s},
        LineCase{"ApostropheGaugeNoEquals", u"  'old Gauge here , 1"_s, u"'old Gauge here"_s},
        LineCase{"ApostropheWithoutGauge", u"'gaug=compass, 1"_s, none},
        LineCase{"ApostropheGaugeAfterComma", u"'x=y, gauge"_s, u"y"_s},
        LineCase{"GaugeNotAtStart", u"x gauge00=compass, 1"_s, none},
        LineCase{"ShorterThanFive", u"gaug"_s, none},
        LineCase{"NoComma", u"gauge00=Compass"_s, none},
        LineCase{"CommaBeforeEquals", u"gauge00, x=Compass"_s, none},
        LineCase{"CommaNoEquals", u"gauge00 Compass , 1"_s, u"gauge00 Compass"_s},
        LineCase{"EqualsThenComma", u"gauge00=, 1, 1"_s, QString()},
        LineCase{"EqualsAfterTheCommaToo", u"gauge00=Compass, 1=2"_s, u"Compass"_s},
        LineCase{"EqualsOnlyAfterTheComma", u"gauge00 Compass, 1=2"_s, none},
        LineCase{"OnlySpacesBetween", u"gauge00=   , 1"_s, QString()},
        LineCase{"InnerCharactersKept", u"gauge00=a=b  c\td ,1"_s, u"a=b  c\td"_s},
        LineCase{"TabsAroundNameKept", u"gauge00=\tCompass\t,1"_s, u"\tCompass\t"_s},
        LineCase{"Accents", u"gauge00=D\u00e9j\u00e0 Vu,1"_s, u"D\u00e9j\u00e0 Vu"_s},
        LineCase{"Nul", u"gauge00=A"_s + QChar(0) + u"B,1"_s, u"A"_s + QChar(0) + u"B"_s},
        LineCase{"NulBeforeGauge", QString(QChar(0)) + u"gauge00=A,1"_s, none},
        LineCase{"Section", u"[Window00]"_s, none},
        LineCase{"Empty", QString(), none},
        LineCase{"Comment", u"// gauge00=Compass,1"_s, none}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

} // namespace

// No file is named by more than 260 UTF-16 units: a longer name is kept cut, still matching none.
TEST(PanelLineScanner, KeepsALongNameCut)
{
    // The cap is in UTF-16 units and applies only to the scanner; panelLineGauge on a whole line
    // returns the full name, as the last check shows.
    constexpr qsizetype longest = GauModule::PanelLineScanner::kLongestName;
    const QString fits(longest, u'n');
    const QString tooLong = fits + u"ABCDEF"_s;
    GauModule::PanelLineScanner scanner;
    // The spaces around a name that exactly fits are trimmed, and the whole name is kept.
    scanner.feed(u"gauge00=  "_s + fits + u"   ,1"_s);
    EXPECT_EQ(scanner.finish(), fits);
    // The six units past the cap are dropped, which leaves fits.
    scanner.feed(u"gauge00="_s + tooLong + u",1"_s);
    EXPECT_EQ(scanner.finish(), fits);
    EXPECT_EQ(GauModule::panelLineGauge(u"gauge00="_s + tooLong + u",1"_s), tooLong);
}

// A cut never keeps half of a surrogate pair: a pair whose second unit would fall past the limit
// goes whole, in one piece or fed unit by unit.
struct CutCase
{
    const char *name;
    QString line;
    QString kept; // what the scanner keeps of the line's name
};

void PrintTo(const CutCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelLineCut : public testing::TestWithParam<CutCase>
{
};

TEST_P(PanelLineCut, NeverEndsInHalfAPair)
{
    const QString &line = GetParam().line;
    GauModule::PanelLineScanner scanner;
    scanner.feed(line);
    EXPECT_EQ(scanner.finish(), GetParam().kept);
    // The same scanner is fed again after finish, so this run also checks that nothing of the
    // earlier feed remains.
    for (const QChar unit : line)
        scanner.feed(QStringView(&unit, 1));
    const auto kept = scanner.finish();
    EXPECT_EQ(kept, GetParam().kept) << "one unit at a time";
    // Whichever way the line was fed, the kept name must be non-empty and must not end in a high
    // surrogate.
    ASSERT_TRUE(kept && !kept->isEmpty());
    EXPECT_FALSE(kept->back().isHighSurrogate());
}

constexpr qsizetype kLongest = GauModule::PanelLineScanner::kLongestName;
const QString kPair = u"\U0001F6E9"_s; // one character, two units
// Puts the name right after the first "=", so the cap counts from the name's first unit.
const QString kGauge = u"gauge00="_s;

// With kLongest-1 n's there is one unit of room, too little for a two-unit pair, so the pair and
// everything after it go. With kLongest-2 the pair fits exactly. In SpaceBeforeThePair the space
// fills the last free unit and is kept untrimmed. In FirstEqualsStartsAfresh the text before "="
// runs past the cap, but the "=" restarts the name as Short.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelLineCut,
    testing::Values(
        CutCase{"PairAcrossTheCut", kGauge + QString(kLongest - 1, u'n') + kPair + u"tail,1"_s, QString(kLongest - 1, u'n')},
        CutCase{"PairEndingAtTheCut", kGauge + QString(kLongest - 2, u'n') + kPair + u"tail,1"_s,
                QString(kLongest - 2, u'n') + kPair},
        CutCase{"PairsOnly", kGauge + QString(kLongest, u'n').replace(u'n', kPair) + u",1"_s,
                QString((kLongest - 1) / 2, u'n').replace(u'n', kPair)},
        CutCase{"SpaceBeforeThePair", kGauge + QString(kLongest - 2, u'n') + u" "_s + kPair + u"x,1"_s,
                QString(kLongest - 2, u'n') + u" "_s},
        CutCase{"NothingAfterTheCutCounts", kGauge + QString(kLongest - 1, u'n') + kPair + u"  x y ,1"_s,
                QString(kLongest - 1, u'n')},
        // Without an "=" before it the name starts at the line; the first "=" starts it afresh.
        CutCase{"FirstEqualsStartsAfresh", u"gauge"_s + QString(kLongest - 6, u'n') + kPair + u"=Short,1"_s, u"Short"_s}),
    [](const testing::TestParamInfo<CutCase> &info) { return std::string(info.param.name); });

// Once a line is known to name no gauge, the rest of it is not wanted.
TEST(PanelLineScanner, WantsNoMoreOfALineThatNamesNoGauge)
{
    // One scanner takes three lines in turn, each closed by finish.
    GauModule::PanelLineScanner scanner;
    // A section line is rejected at its first unit, so feed wants none of the tail.
    EXPECT_FALSE(scanner.feed(u"[Window00] and a very long tail"_s));
    EXPECT_EQ(scanner.finish(), std::nullopt);
    // The comma after the "=" settles the name inside this single piece, so no more of the line is
    // wanted.
    EXPECT_FALSE(scanner.feed(u"gauge00=Compass,1"_s));
    EXPECT_EQ(scanner.finish(), u"Compass"_s);
    EXPECT_TRUE(scanner.feed(u"gauge00 Compass,1"_s)); // an "=" after the comma would undo the name
    EXPECT_EQ(scanner.finish(), u"gauge00 Compass"_s);
}

TEST(TrimSpaces, RemovesOnlyTheSpaceCharacter)
{
    // Only the space character is trimmed, from both ends. Tabs stay, and a text of spaces alone
    // becomes an empty QString.
    EXPECT_EQ(GauModule::trimSpaces(u"  a b  "_s), u"a b"_s);
    EXPECT_EQ(GauModule::trimSpaces(u"\ta\t"_s), u"\ta\t"_s);
    EXPECT_EQ(GauModule::trimSpaces(u"   "_s), QString());
}
