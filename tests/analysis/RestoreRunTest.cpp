#include "Fixtures.h"
#include "RestoreRunFixture.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

using namespace restorerun;

// A copy that fails stops the run; the gauges copied before it stay, and the log names them.
TEST(RestoreRun, FailureKeepsWhatWasCopied)
{
    FixtureInstallation fixture({{"GAUGES/", {}}, {"Backup/Alt.GAU", "a"}, {"Backup/Clock.GAU", "k"}, {"Backup/Zulu.GAU", "z"}});
    const platform::ScopedFaultHook hook([](platform::FileOp op, std::u16string_view path) {
        return op == platform::FileOp::CopyWrite && path.ends_with(u"\\Clock.GAU") ? ENOSPC : 0;
    });
    GauModule::RestoreLog log;
    EXPECT_THROW(GauModule::restoreGauges(fixture.fs(), fixture.root(), fixture.windows("Backup"), log), platform::PlatformError);
    EXPECT_EQ(log.restored, Texts{u"Alt.GAU"});
    EXPECT_EQ(fixtures::filesIn(fixture.host("GAUGES")), Names{"Alt.GAU"});
}

// Thousands of backup gauges against a GAUGES of thousands: GAUGES is listed once for the whole
// plan, not once a name, and each name gets the answer a search of its own would give.
TEST(RestoreRun, ManyNamesAreLookedUpInOneReadingOfGauges)
{
    if (fixtures::underWine())
        GTEST_SKIP() << "Wine takes a minute to make the 5000 files";
    constexpr int installed = 3000;
    constexpr int fresh = 60;
    FixtureInstallation fixture({{"GAUGES/", {}}, {"Backup/", {}}});
    const auto name = [](const char *stem, int i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%04d.GAU", stem, i);
        return std::string(text);
    };
    for (int i = 0; i < installed; ++i) {
        fixture.writeFile("GAUGES/" + name("Gau", i), {});
        // Every second one saved in another letter case, every third one not saved at all.
        if (i % 3 != 0)
            fixture.writeFile("Backup/" + name(i % 2 ? "GAU" : "gau", i), {});
    }
    Texts expected;
    for (int i = 0; i < fresh; ++i) {
        fixture.writeFile("Backup/" + name("New", i), std::to_string(i));
        expected.push_back(platform::fromUtf8(name("New", i)));
    }
    int gaugesListed = 0;
    const std::u16string gaugesPath = fixture.windows("GAUGES") + u'\\';
    const platform::ScopedFaultHook counter([&](platform::FileOp op, std::u16string_view path) {
        if (op == platform::FileOp::List && path == gaugesPath)
            ++gaugesListed;
        return 0;
    });
    GauModule::RestoreLog log;
    GauModule::restoreGauges(fixture.fs(), fixture.root(), fixture.windows("Backup"), log);

    EXPECT_EQ(gaugesListed, 1);
    EXPECT_EQ(log.restored, expected);
    EXPECT_EQ(log.backupFiles, installed - installed / 3 + fresh);
    ASSERT_EQ(log.skipped.size(), std::size_t(installed - installed / 3));
    for (const auto &skipped : log.skipped) {
        const int i = std::stoi(platform::toUtf8(skipped.name.substr(3, 4)));
        EXPECT_EQ(platform::toUtf8(skipped.name), name(i % 2 ? "GAU" : "gau", i));
        EXPECT_EQ(platform::toUtf8(skipped.heldAs), name("Gau", i));
    }
    EXPECT_EQ(fixtures::filesIn(fixture.host("GAUGES")).size(), std::size_t(installed + fresh));
    EXPECT_EQ(fixture.read("GAUGES/New0042.GAU"), "42");
}
