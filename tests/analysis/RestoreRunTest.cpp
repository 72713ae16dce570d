#include "FixtureInstallation.h"

#include "analysis/RestoreRun.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

const QString kBackup = u"C:\\FS98\\Backup"_s;

struct Skip
{
    QString name;
    QString heldAs;
    bool operator==(const Skip &) const = default;
};

std::vector<Skip> skipsOf(const GauModule::RestoreLog &log)
{
    std::vector<Skip> skips;
    for (const auto &skipped : log.skipped)
        skips.push_back({skipped.name, skipped.heldAs});
    return skips;
}

void PrintTo(const Skip &skip, std::ostream *os)
{
    *os << skip.name.toStdString() << " held as " << skip.heldAs.toStdString();
}

} // namespace

// Every gauge file of the backup that GAUGES lacks comes back with its bytes; whatever GAUGES holds
// under a name, in any letter case, keeps the backup's file out and is left as it is.
TEST(RestoreRun, PutsBackWhatGaugesLacksAndSkipsTheRest)
{
    FixtureInstallation fixture({{u"GAUGES/Compass.gau"_s, "c"},
                                 {u"GAUGES/CLOCK.gau"_s, "installed"},
                                 {u"GAUGES/Folder.GAU/"_s, {}},
                                 {u"Backup/Clock.GAU"_s, "saved"},
                                 {u"Backup/Zulu.GAU"_s, QByteArray(3000, 'z')},
                                 {u"Backup/yak.gau"_s, "y"},
                                 {u"Backup/RADIO.GAU"_s, "upper"},
                                 {u"Backup/Radio.GAU"_s, "mixed"},
                                 {u"Backup/folder.GAU"_s, "f"},
                                 {u"Backup/readme.txt"_s, "t"},
                                 {u"Backup/Sub.GAU/Inner.GAU"_s, "i"}});
    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log);

    EXPECT_EQ(log.restored, (QStringList{u"RADIO.GAU"_s, u"yak.gau"_s, u"Zulu.GAU"_s}));
    EXPECT_EQ(skipsOf(log), (std::vector<Skip>{{u"Clock.GAU"_s, u"CLOCK.gau"_s},
                                               {u"folder.GAU"_s, u"Folder.GAU"_s},
                                               {u"Radio.GAU"_s, u"RADIO.GAU"_s}}));
    EXPECT_EQ(log.backupFiles, 6);
    EXPECT_EQ(fixtures::filesIn(fixture.host(u"GAUGES"_s)),
              (QStringList{u"CLOCK.gau"_s, u"Compass.gau"_s, u"RADIO.GAU"_s, u"Zulu.GAU"_s, u"yak.gau"_s}));
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/CLOCK.gau"_s), "installed");
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/Zulu.GAU"_s), QByteArray(3000, 'z'));
    EXPECT_EQ(fixture.tree().read(u"prefix/drive_c/FS98/GAUGES/RADIO.GAU"_s), "upper");

    GauModule::RestoreLog again;
    GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, again);
    EXPECT_TRUE(again.restored.isEmpty());
    EXPECT_EQ(again.skipped.size(), 6u);
}

struct RefusalCase
{
    const char *name;
    QString backup;
    QString says;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RestoreRefusal : public testing::TestWithParam<RefusalCase>
{
};

// Refused before anything is copied: a copy into GAUGES itself, however reached, and a name that
// GAUGES could not take.
TEST_P(RestoreRefusal, CopiesNothing)
{
    FixtureInstallation fixture({{u"GAUGES/Compass.gau"_s, "c"}, {u"Backup/Zulu.GAU"_s, "z"}});
    fixture.link(u"GAUGES"_s, u"Linked"_s);
    fixture.addRaw("Odd/Zulu.GAU", "z");
    fixture.addRaw("Odd/Who?.GAU", "w");
    GauModule::RestoreLog log;
    try {
        GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, GetParam().backup, log);
        FAIL() << "no failure";
    } catch (const platform::PlatformError &error) {
        EXPECT_EQ(error.message(), GetParam().says);
    }
    EXPECT_TRUE(log.restored.isEmpty());
    EXPECT_EQ(fixtures::filesIn(fixture.host(u"GAUGES"_s)), QStringList{u"Compass.gau"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRefusal,
    testing::Values(RefusalCase{"GaugesItself", u"C:\\FS98\\gauges"_s,
                                u"Cannot restore gauges from C:\\FS98\\gauges: It is the GAUGES folder itself"_s},
                    RefusalCase{"LinkToGauges", u"C:\\FS98\\Linked"_s,
                                u"Cannot restore gauges from C:\\FS98\\Linked: It is the GAUGES folder itself"_s},
                    RefusalCase{"NameGaugesCannotTake", u"C:\\FS98\\Odd"_s,
                                u"Cannot copy C:\\FS98\\GAUGES\\Who?.GAU: Invalid name"_s}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// A copy that fails stops the run; the gauges copied before it stay, and the log names them.
TEST(RestoreRun, FailureKeepsWhatWasCopied)
{
    FixtureInstallation fixture({{u"GAUGES/"_s, {}},
                                 {u"Backup/Alt.GAU"_s, "a"},
                                 {u"Backup/Clock.GAU"_s, "k"},
                                 {u"Backup/Zulu.GAU"_s, "z"}});
    const platform::ScopedFaultHook hook([](platform::FileOp op, const QString &path) {
        return op == platform::FileOp::CopyWrite && path.endsWith(u"\\Clock.GAU"_s) ? ENOSPC : 0;
    });
    GauModule::RestoreLog log;
    EXPECT_THROW(GauModule::restoreGauges(fixture.fs(), FixtureInstallation::root, kBackup, log), platform::PlatformError);
    EXPECT_EQ(log.restored, QStringList{u"Alt.GAU"_s});
    EXPECT_EQ(fixtures::filesIn(fixture.host(u"GAUGES"_s)), QStringList{u"Alt.GAU"_s});
}
