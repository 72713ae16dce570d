/*
 * Checks the ordering that GauModule::gauListLess gives gauge list entries: names marked with a
 * leading '*' come first, the rest follow by letters compared without regard to case, and names
 * that differ only in case still get a fixed order, so std::sort yields one result.
 */
#include "analysis/GauListOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Digits sort before letters ("9b" before "alpha"), and the pairs equal apart from case fall with
// the capital first ("Beta" before "beta").
TEST(GauListOrder, MarkedFirstThenAlphabeticalWithoutRegardToCase)
{
    std::vector<std::u16string> entries{u"Zulu", u"*clock", u"alpha", u"9b", u"Beta", u"*Alt", u"beta"};
    std::sort(entries.begin(), entries.end(), GauModule::gauListLess);
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"*Alt", u"*clock", u"9b", u"alpha", u"Beta", u"beta", u"Zulu"}));
}

// For "A" and "a", exactly one of the two calls must be true: the comparison breaks the case tie
// instead of calling the names equivalent.
TEST(GauListOrder, IsAStrictOrder)
{
    EXPECT_FALSE(GauModule::gauListLess(u"a", u"a"));
    EXPECT_NE(GauModule::gauListLess(u"A", u"a"), GauModule::gauListLess(u"a", u"A"));
}

// Letters beyond the Basic Multilingual Plane have letter case too (Deseret, Adlam): "𐐀b" and
// "𐐨a" differ first in their last letters.
TEST(GauListOrder, LettersBeyondThePlaneWithoutRegardToCase)
{
    // U+10427 sorts after both U+10400 names because its lowercase form comes later. The Adlam
    // pair ties on case, and the capital U+1E900 goes first, as "Beta" does.
    std::vector<std::u16string> entries{u"\U00010400b", u"\U00010428a", u"\U0001E900", u"\U0001E922", u"\U00010427"};
    std::sort(entries.begin(), entries.end(), GauModule::gauListLess);
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"\U00010428a", u"\U00010400b", u"\U00010427", u"\U0001E900",
                                                    u"\U0001E922"}));
    EXPECT_FALSE(GauModule::gauListLess(u"\U00010400", u"\U00010400"));
    EXPECT_NE(GauModule::gauListLess(u"\U00010400", u"\U00010428"), GauModule::gauListLess(u"\U00010428", u"\U00010400"));
}
