#include "analysis/GauListOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(GauListOrder, MarkedFirstThenAlphabeticalWithoutRegardToCase)
{
    std::vector<std::u16string> entries{u"Zulu", u"*clock", u"alpha", u"9b", u"Beta", u"*Alt", u"beta"};
    std::sort(entries.begin(), entries.end(), GauModule::gauListLess);
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"*Alt", u"*clock", u"9b", u"alpha", u"Beta", u"beta", u"Zulu"}));
}

TEST(GauListOrder, IsAStrictOrder)
{
    EXPECT_FALSE(GauModule::gauListLess(u"a", u"a"));
    EXPECT_NE(GauModule::gauListLess(u"A", u"a"), GauModule::gauListLess(u"a", u"A"));
}
