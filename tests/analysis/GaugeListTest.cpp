#include "analysis/GaugeList.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace Qt::StringLiterals;

using GauModule::GaugeList;

namespace {

GaugeList listOf(const QStringList &entries)
{
    GaugeList list;
    for (const QString &entry : entries)
        list.append(entry);
    return list;
}

QStringList entriesOf(const GaugeList &list)
{
    QStringList out;
    for (const QString &entry : list)
        out.append(entry);
    return out;
}

} // namespace

TEST(GaugeList, PositionsAreOneBasedInAppendOrder)
{
    const GaugeList list = listOf({u"Compass"_s, u"RADIO"_s, u"Compass"_s});
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1), u"Compass"_s);
    EXPECT_EQ(list.item(3), u"Compass"_s);
    EXPECT_THROW((void)list.item(0), std::out_of_range);
    EXPECT_THROW((void)list.item(4), std::out_of_range);
}

TEST(GaugeList, InsertAfterAndRemoveAtMoveTheEntriesBehind)
{
    GaugeList list = listOf({u"a"_s, u"b"_s, u"c"_s});
    list.insertAfter(1, u"x"_s);
    list.insertAfter(0, u"first"_s);
    list.insertAfter(list.count(), u"last"_s);
    EXPECT_EQ(entriesOf(list), (QStringList{u"first"_s, u"a"_s, u"x"_s, u"b"_s, u"c"_s, u"last"_s}));
    list.removeAt(3);
    list.removeAt(1);
    list.removeAt(list.count());
    EXPECT_EQ(entriesOf(list), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_FALSE(list.contains(u"x"_s));
    EXPECT_FALSE(list.contains(u"first"_s));
}

// replace() is the Part's insert-after-then-remove, done in place: same entries, same membership.
TEST(GaugeList, ReplaceEqualsInsertAfterThenRemoveAt)
{
    for (int position = 1; position <= 3; ++position) {
        GaugeList literal = listOf({u"Compass"_s, u"Clock"_s, u"Clock"_s});
        GaugeList inPlace = listOf({u"Compass"_s, u"Clock"_s, u"Clock"_s});
        literal.insertAfter(position, u"*New"_s);
        literal.removeAt(position);
        inPlace.replace(position, u"*New"_s);
        EXPECT_EQ(entriesOf(inPlace), entriesOf(literal)) << position;
        EXPECT_EQ(inPlace.count(), 3);
        for (const QString &name : {u"compass"_s, u"CLOCK"_s, u"*new"_s})
            EXPECT_EQ(inPlace.contains(name), literal.contains(name)) << position << name.toStdString();
    }
}

TEST(GaugeList, EmptyingRemovesEverythingAndCanRepeat)
{
    GaugeList list = listOf({u"a"_s, u"A"_s, u"b"_s});
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.contains(u"a"_s));
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.begin(), list.end());
}

struct MembershipCase
{
    const char *name;
    QStringList entries;
    QString probe;
    bool expected;
};

void PrintTo(const MembershipCase &c, std::ostream *os)
{
    *os << c.name;
}

class GaugeListMembership : public testing::TestWithParam<MembershipCase>
{
};

TEST_P(GaugeListMembership, ComparesWholeUpperCaseForms)
{
    const MembershipCase &c = GetParam();
    const GaugeList list = listOf(c.entries);
    EXPECT_EQ(list.contains(c.probe), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GaugeListMembership,
    testing::Values(MembershipCase{"EmptyList", {}, u"Compass"_s, false},
                    MembershipCase{"EmptyNameInEmptyList", {}, QString(), false},
                    MembershipCase{"SameText", {u"Compass"_s}, u"Compass"_s, true},
                    MembershipCase{"OtherCase", {u"COMPASS"_s}, u"compass"_s, true},
                    MembershipCase{"LeadingSpace", {u"Compass"_s}, u" Compass"_s, false},
                    MembershipCase{"TrailingSpace", {u"Compass "_s}, u"Compass"_s, false},
                    MembershipCase{"OnlyInsideLongerEntry", {u"Compass2"_s}, u"Compass"_s, false},
                    MembershipCase{"LongerThanEntry", {u"Compass"_s}, u"Compass2"_s, false},
                    MembershipCase{"EmptyEntry", {u"a"_s, QString()}, QString(), true},
                    MembershipCase{"AccentedOtherCase", {u"D\u00e9j\u00e0"_s}, u"D\u00c9J\u00c0"_s, true},
                    MembershipCase{"TabIsOrdinary", {u"a\tb"_s}, u"A\tB"_s, true},
                    MembershipCase{"MarkCounts", {u"*Clock"_s}, u"Clock"_s, false}),
    [](const testing::TestParamInfo<MembershipCase> &info) { return std::string(info.param.name); });

TEST(GaugeList, AppendIfAbsentKeepsTheFirstLetterCase)
{
    GaugeList list;
    EXPECT_TRUE(list.appendIfAbsent(u"alt_main"_s));
    EXPECT_FALSE(list.appendIfAbsent(u"ALT_MAIN"_s));
    EXPECT_TRUE(list.appendIfAbsent(QString()));
    EXPECT_FALSE(list.appendIfAbsent(QString()));
    EXPECT_EQ(entriesOf(list), (QStringList{u"alt_main"_s, QString()}));
}

// A duplicate removed must not take the other's membership with it.
TEST(GaugeList, MembershipFollowsRemovalOfOneOfTwoEqualEntries)
{
    GaugeList list = listOf({u"Clock"_s, u"CLOCK"_s});
    list.removeAt(1);
    EXPECT_TRUE(list.contains(u"clock"_s));
    list.replace(1, u"*CLOCK"_s);
    EXPECT_FALSE(list.contains(u"clock"_s));
}

TEST(GaugeList, LargeListsKeepOrderAndMembership)
{
    constexpr int n = 20000;
    GaugeList files;
    GaugeList used;
    for (int i = 0; i < n; ++i) {
        files.append(u"Gauge"_s + QString::number(i));
        if (i % 2 == 0)
            used.append(u"GAUGE"_s + QString::number(i));
    }
    for (int i = 1; i <= n; ++i) {
        if (!used.containsUpper(files.upperItem(i)))
            files.replace(i, u"*"_s + files.item(i));
    }
    EXPECT_EQ(files.item(1), u"Gauge0"_s);
    EXPECT_EQ(files.item(2), u"*Gauge1"_s);
    EXPECT_EQ(files.item(n), u"*Gauge19999"_s);
    files.clear();
    EXPECT_EQ(files.count(), 0);
}
