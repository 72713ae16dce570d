/*
 * Tests of the gauge file inventory. FindGauFiles lists the .GAU files of an installation's GAUGES
 * folder, reporting each one found as progress. MarkUnusedGauges puts a '*' before each listed
 * gauge that no panel uses, matching whole names without regard to case, and totals the marked
 * files' lengths into a space text on the main view. MissingGauges lists the used names that no
 * file answers to. spaceText turns a byte total into whole Kb or Mb, even past 64 bits.
 * ShowGauList fills the main view's list.
 */
#include "FixtureInstallation.h"
#include "RecordingViews.h"

#include "analysis/GaugeInventory.h"
#include "analysis/GaugeList.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kRoot = FixtureInstallation::root;

GauModule::GaugeList listOf(const QStringList &entries)
{
    GauModule::GaugeList list;
    for (const QString &entry : entries)
        list.append(entry);
    return list;
}

QStringList entriesOf(const GauModule::GaugeList &list)
{
    return QStringList(list.begin(), list.end());
}

class GaugeInventory : public testing::Test
{
protected:
    QStringList findGauFiles(FixtureInstallation &fixture)
    {
        GauModule::FindGauFiles(kRoot, files, fixture.fs(), progress);
        return entriesOf(files);
    }
    qint16 mark(FixtureInstallation &fixture, const QStringList &usedNames)
    {
        const GauModule::GaugeList used = listOf(usedNames);
        return GauModule::MarkUnusedGauges(kRoot, files, used, fixture.fs(), progress, main);
    }

    GauModule::GaugeList files;
    RecordingLog log;
    RecordingProgress progress{log};
    RecordingMain main{log};
};

} // namespace

TEST_F(GaugeInventory, ListsOrdinaryGaugeFilesInListingOrder)
{
    FixtureInstallation fixture({{u"GAUGES/Compass.gau"_s, "c"},
                                 {u"GAUGES/RADIO.GAU"_s, "r"},
                                 {u"GAUGES/Clock.Gau"_s, "k"},
                                 {u"GAUGES/.Hidden.GAU"_s, "h"},
                                 {u"GAUGES/Folder.GAU/inside.GAU"_s, "f"},
                                 {u"GAUGES/readme.txt"_s, "t"},
                                 {u"GAUGES/Clock.GAUGE"_s, "g"},
                                 {u"GAUGES/ReadOnly.GAU"_s, "o"}});
    // A read-only gauge is still listed; only the owner, group and other read bits remain.
    QFile::setPermissions(fixture.host(u"GAUGES/ReadOnly.GAU"_s), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    fixture.link(u"Nowhere.GAU"_s, u"GAUGES/Dangling.GAU"_s); // a dangling link counts as a system file

    // Only regular, non-hidden files whose extension is .GAU in any case are listed, without the
    // extension. The folder named Folder.GAU, .Hidden.GAU, readme.txt and Clock.GAUGE are all left
    // out.
    EXPECT_EQ(findGauFiles(fixture), (QStringList{u"Clock"_s, u"Compass"_s, u"RADIO"_s, u"ReadOnly"_s}));
    const QString found = u"Retrieving .GAU files information...\rFound "_s;
    // Each file found gives one text event, "Found" plus its name, then a refresh, so the view
    // updates once per file.
    EXPECT_EQ(log.events(), (QStringList{u"text:"_s + found + u"Clock"_s, u"refresh"_s, u"text:"_s + found + u"Compass"_s,
                                         u"refresh"_s, u"text:"_s + found + u"RADIO"_s, u"refresh"_s,
                                         u"text:"_s + found + u"ReadOnly"_s, u"refresh"_s}));
}

TEST_F(GaugeInventory, NoGaugesFolderOrNoGaugeFiles)
{
    FixtureInstallation fixture({{u"GAUGES/readme.txt"_s, "t"}});
    EXPECT_TRUE(findGauFiles(fixture).isEmpty());
    // With nothing listed, marking finds nothing, reports no space and writes no text at all.
    EXPECT_EQ(mark(fixture, {}), 0);
    EXPECT_EQ(main.spaceText, QString());
    EXPECT_TRUE(log.only(u"text:"_s).isEmpty());
}

// Only Clock is unused, since COMPASS matches Compass without regard to case: 3072 / 1024 gives "3
// Kb". The 5000 bytes of the used file are not counted.
TEST_F(GaugeInventory, MarksUnusedEntriesInPlaceAndTotalsTheirLengths)
{
    FixtureInstallation fixture({{u"GAUGES/Compass.gau"_s, QByteArray(5000, 'c')}, {u"GAUGES/Clock.gau"_s, QByteArray(3072, 'k')}});
    files.append(u"Compass"_s);
    files.append(u"Clock"_s);
    EXPECT_EQ(mark(fixture, {u"COMPASS"_s}), 1);
    EXPECT_EQ(entriesOf(files), (QStringList{u"Compass"_s, u"*Clock"_s}));
    EXPECT_EQ(main.spaceText, u"If you will delete unused gauges, you will free up to 3 Kb"_s);
    // Each listed entry gets one "Checking" text, in list order, whether it ends up marked or not.
    EXPECT_EQ(log.only(u"text:"_s), (QStringList{u"Checking Compass"_s, u"Checking Clock"_s}));
}

TEST_F(GaugeInventory, WholeNamesOnly)
{
    FixtureInstallation fixture({{u"GAUGES/Compass.GAU"_s, "c"}, {u"GAUGES/Compass2.GAU"_s, "c"}, {u"GAUGES/clock.GAU"_s, "k"}});
    files = listOf({u"Compass"_s, u"Compass2"_s, u"clock"_s});
    // "Compass2" keeps only Compass2, not Compass, since matching is by whole name; "Clock" keeps
    // "clock".
    EXPECT_EQ(mark(fixture, {u"Compass2"_s, u"Clock"_s}), 1);
    EXPECT_EQ(entriesOf(files), (QStringList{u"*Compass"_s, u"Compass2"_s, u"clock"_s}));
}

TEST_F(GaugeInventory, EmptyUsedListMarksEverything)
{
    FixtureInstallation fixture({{u"GAUGES/A.GAU"_s, {}}, {u"GAUGES/B.GAU"_s, {}}, {u"GAUGES/C.GAU"_s, {}}});
    files = listOf({u"A"_s, u"B"_s, u"C"_s});
    EXPECT_EQ(mark(fixture, {}), 3);
    EXPECT_EQ(entriesOf(files), (QStringList{u"*A"_s, u"*B"_s, u"*C"_s}));
    // Three empty files total 0 bytes, and a zero total gives no text.
    EXPECT_EQ(main.spaceText, QString()); // marked, but nothing to free
}

// Panel names are read without outer spaces: a file " Clock.GAU" that a panel names as Clock stays
// unmarked; an unused one keeps its spaces in the mark, so the mark still names the file.
TEST_F(GaugeInventory, OuterSpacesInFileNames)
{
    FixtureInstallation fixture({{u"GAUGES/ Clock.GAU"_s, "k"}, {u"GAUGES/Spare .GAU"_s, QByteArray(2048, 's')}});
    EXPECT_EQ(findGauFiles(fixture), (QStringList{u" Clock"_s, u"Spare "_s}));
    // "clock" answers to " Clock"; the 2048-byte "Spare " is marked, giving 2 Kb.
    EXPECT_EQ(mark(fixture, {u"clock"_s}), 1);
    EXPECT_EQ(entriesOf(files), (QStringList{u" Clock"_s, u"*Spare "_s}));
    EXPECT_EQ(main.spaceText, u"If you will delete unused gauges, you will free up to 2 Kb"_s);
}

// The names panels use that no gauge file answers to, by the rule that decides "used": " Clock.GAU"
// answers to clock, and a marked entry counts as its file, never as the text "*Spare".
TEST_F(GaugeInventory, MissingGaugesAreTheUsedNamesNoFileAnswersTo)
{
    FixtureInstallation fixture({{u"GAUGES/ Clock.GAU"_s, "k"}, {u"GAUGES/Compass.gau"_s, "c"}, {u"GAUGES/Spare.GAU"_s, "s"}});
    findGauFiles(fixture);
    const GauModule::GaugeList used = listOf({u"Ghost"_s, u"clock"_s, u"*Spare"_s, u"COMPASS"_s, u"Compass2"_s, QString()});
    EXPECT_EQ(GauModule::MarkUnusedGauges(kRoot, files, used, fixture.fs(), progress, main), 1);
    EXPECT_EQ(entriesOf(files), (QStringList{u" Clock"_s, u"Compass"_s, u"*Spare"_s}));
    // Missing names keep the order of the used list and may repeat none of the files. The literal
    // "*Spare" has no file, because the marked entry answers only to "Spare". The empty name is
    // reported too.
    EXPECT_EQ(GauModule::MissingGauges(files, used), (QStringList{u"Ghost"_s, u"*Spare"_s, u"Compass2"_s, QString()}));
    // " clock" answers like "clock", and "spare" answers to the marked *Spare entry.
    EXPECT_TRUE(GauModule::MissingGauges(files, listOf({u" clock"_s, u"spare"_s})).isEmpty());
}

TEST_F(GaugeInventory, LengthThatCannotBeReadStopsTheMarking)
{
    FixtureInstallation fixture({{u"GAUGES/Clock.GAU"_s, "k"}});
    files = listOf({u"Clock"_s});
    // The hook fails only length queries, with ENOENT. Marking then throws rather than skipping
    // the file or counting it as zero.
    platform::ScopedFaultHook hook([](platform::FileOp op, const QString &) { return op == platform::FileOp::Length ? ENOENT : 0; });
    EXPECT_THROW(mark(fixture, {}), platform::PlatformError);
}

struct SpaceCase
{
    const char *name;
    qint64 bytes;
    QString expected;
};

// gtest prints a failing case by its name alone.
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
    fixture.sparseFile(u"GAUGES/Big.GAU"_s, GetParam().bytes);
    GauModule::GaugeList files = listOf({u"Big"_s});
    RecordingLog log;
    RecordingProgress progress(log);
    RecordingMain main(log);
    EXPECT_EQ(GauModule::MarkUnusedGauges(FixtureInstallation::root, files, {}, fixture.fs(), progress, main), 1);
    EXPECT_EQ(main.spaceText, GetParam().expected);
    EXPECT_EQ(GauModule::spaceText(GetParam().bytes), GetParam().expected);
}

const QString kFree = u"If you will delete unused gauges, you will free up to "_s;

// A Kb is 1024 bytes and an Mb is 1024000 bytes, both truncated. Up to 1000 Kb the text is in Kb,
// and from 1024001 bytes on it is in Mb. Worked: 1023 bytes gives 0 Kb, 2 * 1024000 - 1 gives 1
// Mb, and 5368709120 / 1024000 = 5242.88 gives 5242 Mb.
INSTANTIATE_TEST_SUITE_P(Limits, SpaceText,
                         testing::Values(SpaceCase{"Zero", 0, QString()}, SpaceCase{"OneByte", 1, kFree + u"0 Kb"_s},
                                         SpaceCase{"Below1Kb", 1023, kFree + u"0 Kb"_s},
                                         SpaceCase{"Exactly1000Kb", 1024000, kFree + u"1000 Kb"_s},
                                         SpaceCase{"JustAbove", 1024001, kFree + u"1 Mb"_s},
                                         SpaceCase{"JustBelow2Mb", 2 * 1024000 - 1, kFree + u"1 Mb"_s},
                                         SpaceCase{"Past32Bits", 5LL * 1024 * 1024 * 1024, kFree + u"5242 Mb"_s}),
                         [](const testing::TestParamInfo<SpaceCase> &info) { return std::string(info.param.name); });

// Totals past 64 bits: the text is written from the whole number, never from one that wrapped.
struct TotalCase
{
    const char *name;
    GauModule::ByteTotal bytes;
    QString expected;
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

// Shifted in ByteTotal, which the Largest128 case shows is wider than 64 bits, so 2^64 itself is
// representable.
constexpr GauModule::ByteTotal kTwoTo64 = GauModule::ByteTotal(1) << 64;

// Worked: INT64_MAX / 1024000 = 9007199254740.99 gives 9007199254740, and 2^64 / 1024000 =
// 18014398509481.98 gives 18014398509481. 15 * 2^60 / 1024000 gives 16888498602639. Values just
// past each limit keep the same truncated Mb, so no total wraps.
INSTANTIATE_TEST_SUITE_P(
    Limits, SpaceTextOfATotal,
    testing::Values(TotalCase{"Zero", 0, QString()}, TotalCase{"OneByte", 1, kFree + u"0 Kb"_s},
                    TotalCase{"Exactly1000Kb", 1024000, kFree + u"1000 Kb"_s},
                    TotalCase{"JustAbove", 1024001, kFree + u"1 Mb"_s},
                    TotalCase{"LargestSigned64", GauModule::ByteTotal(INT64_MAX), kFree + u"9007199254740 Mb"_s},
                    TotalCase{"PastSigned64", GauModule::ByteTotal(INT64_MAX) + 1, kFree + u"9007199254740 Mb"_s},
                    TotalCase{"LargestUnsigned64", kTwoTo64 - 1, kFree + u"18014398509481 Mb"_s},
                    TotalCase{"Past64Bits", kTwoTo64, kFree + u"18014398509481 Mb"_s},
                    TotalCase{"ThreeTimes5EiB", 3 * (GauModule::ByteTotal(5) << 60), kFree + u"16888498602639 Mb"_s},
                    TotalCase{"Largest128", ~GauModule::ByteTotal(0),
                              kFree + u"332306998946228968225951765070086 Mb"_s}),
    [](const testing::TestParamInfo<TotalCase> &info) { return std::string(info.param.name); });

namespace {

// A temporary folder whose file system takes a sparse file of `length` bytes: the usual temporary
// folder, else shared memory (tmpfs takes files of up to 8 EiB); null when neither does.
std::unique_ptr<QTemporaryDir> folderTaking(qint64 length)
{
    // The usual temporary path is tried before /dev/shm; a folder that cannot be made is skipped.
    for (const QString &base : {QDir::tempPath(), u"/dev/shm"_s}) {
        auto folder = std::make_unique<QTemporaryDir>(base + u"/dialtrim-XXXXXX"_s);
        if (!folder->isValid())
            continue;
        QFile probe(folder->filePath(u"probe"_s));
        // Requires the reported size to equal `length`, so a file system that silently takes less
        // counts as refusing. The probe is removed either way, and the folder goes away when its
        // QTemporaryDir is destroyed.
        const bool taken = probe.open(QIODevice::WriteOnly) && probe.resize(length) && probe.size() == length;
        probe.remove();
        if (taken)
            return folder;
    }
    return nullptr;
}

} // namespace

// Three unused gauges of 5 EiB each (sparse) total more than a signed 64-bit number holds.
TEST(SpaceTotal, ThreeGaugesOf5EiBEach)
{
    // 5 * 2^60 bytes each; three of them make 15 EiB, past the roughly 8 EiB that qint64 holds.
    constexpr qint64 fiveEiB = qint64(5) << 60;
    const auto folder = folderTaking(fiveEiB);
    if (!folder)
        GTEST_SKIP() << "no temporary file system here takes a file of 5 EiB";
    TempTree tree;
    const QString prefix = tree.makeWinePrefix();
    tree.addDrive(u't', folder->path());
    QDir(folder->path()).mkpath(u"GAUGES"_s);
    GauModule::GaugeList files;
    for (const QString &name : {u"Big1"_s, u"Big2"_s, u"Big3"_s}) {
        QFile gauge(folder->filePath(u"GAUGES/"_s + name + u".GAU"_s));
        ASSERT_TRUE(gauge.open(QIODevice::WriteOnly) && gauge.resize(fiveEiB));
        files.append(name);
    }
    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(prefix));
    RecordingLog log;
    RecordingProgress progress(log);
    RecordingMain main(log);
    // An empty used list marks all three. The total matches the ThreeTimes5EiB case above, so the
    // sum is carried past 64 bits.
    EXPECT_EQ(GauModule::MarkUnusedGauges(u"T:\\"_s, files, {}, fs, progress, main), 3);
    EXPECT_EQ(main.spaceText, kFree + u"16888498602639 Mb"_s);
}

TEST(ShowGauList, EmptiesThenAddsInListOrder)
{
    RecordingLog log;
    RecordingMain main(log);
    // Entries go to the view unchanged and unsorted: Zulu stays before alpha, and the '*' is kept.
    GauModule::ShowGauList(listOf({u"Zulu"_s, u"*Clock"_s, u"alpha"_s}), main);
    EXPECT_EQ(log.events(), (QStringList{u"clearList"_s, u"add:Zulu"_s, u"add:*Clock"_s, u"add:alpha"_s}));
    log.clear();
    // An empty list only clears the view.
    GauModule::ShowGauList(GauModule::GaugeList(), main);
    EXPECT_EQ(log.events(), QStringList{u"clearList"_s});
}
