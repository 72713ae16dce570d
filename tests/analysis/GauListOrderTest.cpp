#include "analysis/GauListOrder.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace Qt::StringLiterals;

#include <algorithm>

TEST(GauListOrder, MarkedFirstThenAlphabeticalWithoutRegardToCase)
{
    QStringList entries{u"Zulu"_s, u"*clock"_s, u"alpha"_s, u"9b"_s, u"Beta"_s, u"*Alt"_s, u"beta"_s};
    std::sort(entries.begin(), entries.end(), GauModule::gauListLess);
    EXPECT_EQ(entries, (QStringList{u"*Alt"_s, u"*clock"_s, u"9b"_s, u"alpha"_s, u"Beta"_s, u"beta"_s, u"Zulu"_s}));
}

TEST(GauListOrder, IsAStrictOrder)
{
    EXPECT_FALSE(GauModule::gauListLess(u"a"_s, u"a"_s));
    EXPECT_NE(GauModule::gauListLess(u"A"_s, u"a"_s), GauModule::gauListLess(u"a"_s, u"A"_s));
}
