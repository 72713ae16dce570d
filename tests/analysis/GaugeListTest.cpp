/*
 * Exercises GaugeList through one-based positions, insertAfter, removeAt, replace, clear and
 * membership that compares whole upper-case forms. Helpers build a list by appending texts in
 * order and read it back through its iterators, so each test compares plain vectors of UTF-16
 * texts. Membership runs as a parameterised suite named by each case's name field. A final test
 * replaces thousands of entries in place and checks that order and membership still hold.
 */
#include "analysis/GaugeList.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GauModule::GaugeList;

namespace {

using Texts = std::vector<std::u16string>;

// Appends each entry in turn, duplicates included, so position i holds entries[i-1].
GaugeList listOf(const Texts &entries)
{
    GaugeList list;
    for (const std::u16string &entry : entries)
        list.append(entry);
    return list;
}

// Reads the entries back through the list's iterators, in the order the list holds them.
Texts entriesOf(const GaugeList &list)
{
    Texts out;
    for (const std::u16string &entry : list)
        out.push_back(entry);
    return out;
}

// Digits and any minus sign are ASCII, so widening each char gives the same text in UTF-16.
std::u16string number(int i)
{
    const std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

TEST(GaugeList, PositionsAreOneBasedInAppendOrder)
{
    const GaugeList list = listOf({u"Compass", u"RADIO", u"Compass"});
    // Both "Compass" entries are kept, because append, unlike appendIfAbsent, does not drop equal
    // entries.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1), u"Compass");
    EXPECT_EQ(list.item(3), u"Compass");
    // Valid positions run from 1 to count(), so 0 and count()+1 must both throw std::out_of_range.
    EXPECT_THROW((void)list.item(0), std::out_of_range);
    EXPECT_THROW((void)list.item(4), std::out_of_range);
}

TEST(GaugeList, InsertAfterAndRemoveAtMoveTheEntriesBehind)
{
    GaugeList list = listOf({u"a", u"b", u"c"});
    // insertAfter(p) puts the new entry at position p+1: after 1 gives a,x,b,c, after 0 puts it
    // first, and after count() puts it last.
    list.insertAfter(1, u"x");
    list.insertAfter(0, u"first");
    list.insertAfter(list.count(), u"last");
    EXPECT_EQ(entriesOf(list), (Texts{u"first", u"a", u"x", u"b", u"c", u"last"}));
    // In first,a,x,b,c,last, position 3 holds x. Removing 1 then takes first, and count() takes
    // last, each removal moving the later entries forward.
    list.removeAt(3);
    list.removeAt(1);
    list.removeAt(list.count());
    EXPECT_EQ(entriesOf(list), (Texts{u"a", u"b", u"c"}));
    // Membership must drop along with the removed entries, not only the order.
    EXPECT_FALSE(list.contains(u"x"));
    EXPECT_FALSE(list.contains(u"first"));
}

// replace() is the Part's insert-after-then-remove, done in place: same entries, same membership.
TEST(GaugeList, ReplaceEqualsInsertAfterThenRemoveAt)
{
    // Positions 2 and 3 hold the duplicated Clock, so replacing one copy must leave the other's
    // membership intact.
    for (int position = 1; position <= 3; ++position) {
        GaugeList literal = listOf({u"Compass", u"Clock", u"Clock"});
        GaugeList inPlace = listOf({u"Compass", u"Clock", u"Clock"});
        literal.insertAfter(position, u"*New");
        literal.removeAt(position);
        inPlace.replace(position, u"*New");
        EXPECT_EQ(entriesOf(inPlace), entriesOf(literal)) << position;
        EXPECT_EQ(inPlace.count(), 3);
        // The probes use other letter cases, so both lists must compare upper-case forms in the
        // same way.
        for (const std::u16string_view name : {u"compass", u"CLOCK", u"*new"})
            EXPECT_EQ(inPlace.contains(name), literal.contains(name)) << position << ' ' << platform::toUtf8(name);
    }
}

TEST(GaugeList, EmptyingRemovesEverythingAndCanRepeat)
{
    // "a" and "A" are equal in upper case, so clearing must drop the shared membership as well as
    // both entries.
    GaugeList list = listOf({u"a", u"A", u"b"});
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(list.contains(u"a"));
    // A second clear on an empty list must leave it empty, with begin equal to end.
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.begin(), list.end());
}

struct MembershipCase
{
    const char *name;
    Texts entries;
    std::u16string probe;
    bool expected;
};

// Lets googletest print a case by its name instead of its raw contents.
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

// The cases cover an empty list, letter case, untrimmed spaces, an entry that only contains the
// probe, empty entries, accented letters, tabs and a leading mark. Each test is named after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, GaugeListMembership,
    testing::Values(MembershipCase{"EmptyList", {}, u"Compass", false},
                    MembershipCase{"EmptyNameInEmptyList", {}, u"", false},
                    MembershipCase{"SameText", {u"Compass"}, u"Compass", true},
                    MembershipCase{"OtherCase", {u"COMPASS"}, u"compass", true},
                    MembershipCase{"LeadingSpace", {u"Compass"}, u" Compass", false},
                    MembershipCase{"TrailingSpace", {u"Compass "}, u"Compass", false},
                    MembershipCase{"OnlyInsideLongerEntry", {u"Compass2"}, u"Compass", false},
                    MembershipCase{"LongerThanEntry", {u"Compass"}, u"Compass2", false},
                    MembershipCase{"EmptyEntry", {u"a", u""}, u"", true},
                    MembershipCase{"AccentedOtherCase", {u"D\u00e9j\u00e0"}, u"D\u00c9J\u00c0", true},
                    MembershipCase{"TabIsOrdinary", {u"a\tb"}, u"A\tB", true},
                    MembershipCase{"MarkCounts", {u"*Clock"}, u"Clock", false}),
    [](const testing::TestParamInfo<MembershipCase> &info) { return std::string(info.param.name); });

TEST(GaugeList, AppendIfAbsentKeepsTheFirstLetterCase)
{
    GaugeList list;
    // appended reports whether an entry was added. A later text equal in upper case is refused, so
    // the first spelling stays in the list.
    EXPECT_TRUE(list.appendIfAbsent(u"alt_main").appended);
    EXPECT_FALSE(list.appendIfAbsent(u"ALT_MAIN").appended);
    // The empty text is an ordinary entry: it is added once and refused the second time.
    EXPECT_TRUE(list.appendIfAbsent(u"").appended);
    EXPECT_FALSE(list.appendIfAbsent(u"").appended);
    EXPECT_EQ(entriesOf(list), (Texts{u"alt_main", u""}));
}

// A duplicate removed must not take the other's membership with it.
TEST(GaugeList, MembershipFollowsRemovalOfOneOfTwoEqualEntries)
{
    GaugeList list = listOf({u"Clock", u"CLOCK"});
    // Removing the first of two equal entries leaves CLOCK, so "clock" must still be a member.
    list.removeAt(1);
    EXPECT_TRUE(list.contains(u"clock"));
    // Replacing the last remaining copy with a marked name leaves nothing equal to "clock".
    list.replace(1, u"*CLOCK");
    EXPECT_FALSE(list.contains(u"clock"));
}

TEST(GaugeList, LargeListsKeepOrderAndMembership)
{
    constexpr int n = 20000;
    GaugeList files;
    GaugeList used;
    // files holds Gauge0 to Gauge19999, and used holds only the even-numbered ones, in upper case.
    for (int i = 0; i < n; ++i) {
        files.append(u"Gauge" + number(i));
        if (i % 2 == 0)
            used.append(u"GAUGE" + number(i));
    }
    for (int i = 1; i <= n; ++i) {
        // Each file entry's upper-case form is looked up directly in used. Odd-numbered entries
        // are absent and get a "*" prefix in place, so position 2, which holds Gauge1, becomes
        // *Gauge1.
        if (!used.containsUpper(files.upperItem(i)))
            files.replace(i, u"*" + files.item(i));
    }
    EXPECT_EQ(files.item(1), u"Gauge0");
    EXPECT_EQ(files.item(2), u"*Gauge1");
    EXPECT_EQ(files.item(n), u"*Gauge19999");
    files.clear();
    EXPECT_EQ(files.count(), 0);
}
