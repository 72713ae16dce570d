#include "GaugeInventoryFixture.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

using namespace gaugeinventory;

TEST_F(GaugeInventory, NoGaugesFolderOrNoGaugeFiles)
{
    FixtureInstallation fixture({{"GAUGES/readme.txt", "t"}});
    EXPECT_TRUE(findGauFiles(fixture).empty());
    EXPECT_EQ(mark(fixture, {}), 0);
    EXPECT_EQ(main.spaceText, u"");
    EXPECT_TRUE(log.only(u"text:").empty());
}

TEST_F(GaugeInventory, MarksUnusedEntriesInPlaceAndTotalsTheirLengths)
{
    FixtureInstallation fixture({{"GAUGES/Compass.gau", std::string(5000, 'c')}, {"GAUGES/Clock.gau", std::string(3072, 'k')}});
    files.append(u"Compass");
    files.append(u"Clock");
    EXPECT_EQ(mark(fixture, {u"COMPASS"}), 1);
    EXPECT_EQ(entriesOf(files), (Texts{u"Compass", u"*Clock"}));
    EXPECT_EQ(main.spaceText, u"If you will delete unused gauges, you will free up to 3 Kb");
    EXPECT_EQ(log.only(u"text:"), (Texts{u"Checking Compass", u"Checking Clock"}));
}

TEST_F(GaugeInventory, WholeNamesOnly)
{
    FixtureInstallation fixture({{"GAUGES/Compass.GAU", "c"}, {"GAUGES/Compass2.GAU", "c"}, {"GAUGES/clock.GAU", "k"}});
    files = listOf({u"Compass", u"Compass2", u"clock"});
    EXPECT_EQ(mark(fixture, {u"Compass2", u"Clock"}), 1);
    EXPECT_EQ(entriesOf(files), (Texts{u"*Compass", u"Compass2", u"clock"}));
}

TEST_F(GaugeInventory, EmptyUsedListMarksEverything)
{
    FixtureInstallation fixture({{"GAUGES/A.GAU", {}}, {"GAUGES/B.GAU", {}}, {"GAUGES/C.GAU", {}}});
    files = listOf({u"A", u"B", u"C"});
    EXPECT_EQ(mark(fixture, {}), 3);
    EXPECT_EQ(entriesOf(files), (Texts{u"*A", u"*B", u"*C"}));
    EXPECT_EQ(main.spaceText, u""); // marked, but nothing to free
}

// Panel names are read without outer spaces: a file " Clock.GAU" that a panel names as Clock stays
// unmarked; an unused one keeps its spaces in the mark, so the mark still names the file.
TEST_F(GaugeInventory, OuterSpacesInFileNames)
{
    FixtureInstallation fixture({{"GAUGES/ Clock.GAU", "k"}, {"GAUGES/Spare .GAU", std::string(2048, 's')}});
    EXPECT_EQ(findGauFiles(fixture), (Texts{u" Clock", u"Spare "}));
    EXPECT_EQ(mark(fixture, {u"clock"}), 1);
    EXPECT_EQ(entriesOf(files), (Texts{u" Clock", u"*Spare "}));
    EXPECT_EQ(main.spaceText, u"If you will delete unused gauges, you will free up to 2 Kb");
}

// The names panels use that no gauge file answers to, by the rule that decides "used": " Clock.GAU"
// answers to clock, and a marked entry counts as its file, never as the text "*Spare".
TEST_F(GaugeInventory, MissingGaugesAreTheUsedNamesNoFileAnswersTo)
{
    FixtureInstallation fixture({{"GAUGES/ Clock.GAU", "k"}, {"GAUGES/Compass.gau", "c"}, {"GAUGES/Spare.GAU", "s"}});
    (void)findGauFiles(fixture);
    const GauModule::GaugeList used = listOf({u"Ghost", u"clock", u"*Spare", u"COMPASS", u"Compass2", u""});
    EXPECT_EQ(GauModule::MarkUnusedGauges(fixture.root(), files, used, fixture.fs(), progress, main), 1);
    EXPECT_EQ(entriesOf(files), (Texts{u" Clock", u"Compass", u"*Spare"}));
    EXPECT_EQ(GauModule::MissingGauges(files, used), (Texts{u"Ghost", u"*Spare", u"Compass2", u""}));
    EXPECT_TRUE(GauModule::MissingGauges(files, listOf({u" clock", u"spare"})).empty());
}

TEST_F(GaugeInventory, LengthThatCannotBeReadStopsTheMarking)
{
    FixtureInstallation fixture({{"GAUGES/Clock.GAU", "k"}});
    files = listOf({u"Clock"});
    platform::ScopedFaultHook hook(
        [](platform::FileOp op, std::u16string_view) { return op == platform::FileOp::Length ? ENOENT : 0; });
    EXPECT_THROW((void)mark(fixture, {}), platform::PlatformError);
}

struct SpaceCase
{
    const char *name;
    std::int64_t bytes;
    std::u16string expected;
};

void PrintTo(const SpaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class SpaceText : public testing::TestWithParam<SpaceCase>
{
};

// Real (sparse) files, so the total comes from the file system's lengths.
TEST_P(SpaceText, FromTheLengthsOfTheMarkedFiles)
{
    FixtureInstallation fixture;
    fixture.sparseFile("GAUGES/Big.GAU", GetParam().bytes);
    GauModule::GaugeList files = listOf({u"Big"});
    RecordingLog log;
    RecordingProgress progress(log);
    RecordingMain main(log);
    EXPECT_EQ(GauModule::MarkUnusedGauges(fixture.root(), files, {}, fixture.fs(), progress, main), 1);
    EXPECT_EQ(main.spaceText, GetParam().expected);
    EXPECT_EQ(GauModule::spaceText(GauModule::ByteTotal(std::uint64_t(GetParam().bytes))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, SpaceText,
                         testing::Values(SpaceCase{"Zero", 0, u""}, SpaceCase{"OneByte", 1, kFree + u"0 Kb"},
                                         SpaceCase{"Below1Kb", 1023, kFree + u"0 Kb"},
                                         SpaceCase{"Exactly1000Kb", 1024000, kFree + u"1000 Kb"},
                                         SpaceCase{"JustAbove", 1024001, kFree + u"1 Mb"},
                                         SpaceCase{"JustBelow2Mb", 2 * 1024000 - 1, kFree + u"1 Mb"},
                                         SpaceCase{"Past32Bits", 5LL * 1024 * 1024 * 1024, kFree + u"5242 Mb"}),
                         [](const testing::TestParamInfo<SpaceCase> &info) { return std::string(info.param.name); });

// Totals past 64 bits: the text is written from the whole number, never from one that wrapped.
struct TotalCase
{
    const char *name;
    GauModule::ByteTotal bytes;
    std::u16string expected;
};

void PrintTo(const TotalCase &c, std::ostream *os)
{
    *os << c.name;
}

class SpaceTextOfATotal : public testing::TestWithParam<TotalCase>
{
};

TEST_P(SpaceTextOfATotal, IsWholeMbOrKb)
{
    EXPECT_EQ(GauModule::spaceText(GetParam().bytes), GetParam().expected);
}

using GauModule::ByteTotal;
constexpr std::uint64_t kLargest64 = UINT64_MAX;

INSTANTIATE_TEST_SUITE_P(
    Limits, SpaceTextOfATotal,
    testing::Values(TotalCase{"Zero", ByteTotal(), u""}, TotalCase{"OneByte", ByteTotal(1), kFree + u"0 Kb"},
                    TotalCase{"Exactly1000Kb", ByteTotal(1024000), kFree + u"1000 Kb"},
                    TotalCase{"JustAbove", ByteTotal(1024001), kFree + u"1 Mb"},
                    TotalCase{"LargestSigned64", ByteTotal(INT64_MAX), kFree + u"9007199254740 Mb"},
                    TotalCase{"PastSigned64", ByteTotal(std::uint64_t(INT64_MAX) + 1), kFree + u"9007199254740 Mb"},
                    TotalCase{"LargestUnsigned64", ByteTotal(kLargest64), kFree + u"18014398509481 Mb"},
                    TotalCase{"Past64Bits", ByteTotal(1, 0), kFree + u"18014398509481 Mb"},
                    TotalCase{"ThreeTimes5EiB", ByteTotal(std::uint64_t(15) << 60), kFree + u"16888498602639 Mb"},
                    TotalCase{"Largest128", ByteTotal(kLargest64, kLargest64),
                              kFree + u"332306998946228968225951765070086 Mb"}),
    [](const testing::TestParamInfo<TotalCase> &info) { return std::string(info.param.name); });

// Lengths add up past 64 bits with their carry, and every digit of the total is written.
TEST(ByteTotal, AddsPast64BitsAndWritesEveryDigit)
{
    ByteTotal total(kLargest64);
    total += 1;
    EXPECT_EQ(total, ByteTotal(1, 0));
    EXPECT_EQ(total.decimal(), u"18446744073709551616");
    ByteTotal four;
    for (int i = 0; i < 4; ++i)
        four += std::uint64_t(INT64_MAX);
    EXPECT_EQ(four, ByteTotal(1, kLargest64 - 3));
    EXPECT_GT(four, total);
    EXPECT_LT(ByteTotal(kLargest64), total);
    EXPECT_EQ(ByteTotal().decimal(), u"0");
    EXPECT_EQ(ByteTotal(kLargest64, kLargest64).decimal(), u"340282366920938463463374607431768211455");
    std::uint32_t remainder = 0;
    EXPECT_EQ(ByteTotal(1, 5).dividedBy(1024000, &remainder), ByteTotal(18014398509481));
    EXPECT_EQ(remainder, 1007621u); // 2^64 + 5 = 18014398509481 * 1024000 + 1007621
}

TEST(ShowGauList, EmptiesThenAddsInListOrder)
{
    RecordingLog log;
    RecordingMain main(log);
    GauModule::ShowGauList(listOf({u"Zulu", u"*Clock", u"alpha"}), main);
    EXPECT_EQ(log.events(), (Texts{u"clearList", u"add:Zulu", u"add:*Clock", u"add:alpha"}));
    log.clear();
    GauModule::ShowGauList(GauModule::GaugeList(), main);
    EXPECT_EQ(log.events(), Texts{u"clearList"});
}
