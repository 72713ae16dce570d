// On many small random installations: a clean run never deletes a gauge that a panel line refers
// to, nor a hidden one; when it goes through, it deletes every other gauge; and with a backup folder
// every deleted gauge has a byte-identical copy, which a restore from that folder puts back.

#include "FixtureInstallation.h"
#include "RecordingViews.h"

#include "analysis/CleanRun.h"
#include "analysis/RestoreRun.h"

#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/WinNames.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kInstallations = 300;

// Lower case for the letters the names below hold: ASCII and "Ü".
[[nodiscard]] char16_t lowerChar(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || c == u'\u00dc')
        return char16_t(c + 0x20);
    return c;
}

[[nodiscard]] std::u16string lowerName(std::u16string text)
{
    for (char16_t &c : text)
        c = lowerChar(c);
    return text;
}

[[nodiscard]] std::u16string_view trimmed(std::u16string_view text)
{
    while (text.starts_with(u' '))
        text.remove_prefix(1);
    while (text.ends_with(u' '))
        text.remove_suffix(1);
    return text;
}

[[nodiscard]] std::u16string number(int i)
{
    return platform::decimal(i);
}

class Generator
{
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    [[nodiscard]] int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    [[nodiscard]] bool chance(int oneIn) { return below(oneIn) == 0; }

    // One of a few names, often in another letter case, sometimes with a space at either end.
    [[nodiscard]] std::u16string name()
    {
        static const std::array<std::u16string, 9> bases{u"Clock", u"Alt", u"Fuel", u"Radio", u"Gps", u"Adf", u"Vor",
                                                         u"Nav: 2", u"D\u00fcsseldorf"};
        std::u16string text = bases[std::size_t(below(int(bases.size())))];
        switch (below(4)) {
        case 0:
            text = platform::upperName(text);
            break;
        case 1:
            text = lowerName(text);
            break;
        case 2:
            for (char16_t &c : text)
                c = chance(2) ? platform::upperChar(c) : lowerChar(c);
            break;
        default:
            break;
        }
        if (chance(4))
            text.insert(text.begin(), u' ');
        if (chance(4))
            text += u' ';
        return text;
    }

    [[nodiscard]] std::string bytes()
    {
        std::string data(std::size_t(below(64)), '\0');
        for (char &c : data)
            c = char(below(256));
        return data;
    }

private:
    std::mt19937 m_rng;
};

struct Gauge
{
    std::string content;
    bool readOnly = false;
};

// A small installation: gauge files (some hidden, some read-only) and panel files whose lines
// refer to some names, mention others only in lines that are no gauge lines, or hold none.
struct RandomInstallation
{
    std::map<std::u16string, Gauge> gauges; // by file name
    std::set<std::u16string> referenced;    // upper-case names that panel lines refer to
    std::vector<TempTree::Entry> panels;
    bool withBackup = false;
    std::u16string description;

    explicit RandomInstallation(Generator &gen)
    {
        withBackup = gen.chance(2);
        static const std::array<std::u16string, 3> extensions{u".GAU", u".gau", u".Gau"};
        for (int n = 1 + gen.below(6); n > 0; --n) {
            std::u16string file = gen.name();
            file += extensions[std::size_t(gen.below(3))];
            if (gen.chance(8))
                file.insert(file.begin(), u'.'); // hidden
            Gauge gauge{gen.bytes()};
            gauge.readOnly = gen.chance(4);
            gauges.insert({file, gauge});
        }
        for (int p = gen.below(4); p > 0; --p) {
            std::string content = panel(gen);
            panels.push_back({"AIRCRAFT/A" + std::to_string(p) + "/panel.cfg", std::move(content)});
        }
        for (const auto &[file, gauge] : gauges)
            description += u'[' + file + (gauge.readOnly ? u" ro]" : u"]");
        description += withBackup ? u" backup" : u" no backup";
    }

    std::string panel(Generator &gen)
    {
        std::string text;
        for (int line = gen.below(5); line > 0; --line) {
            const std::u16string name = gen.name();
            std::u16string spaced(std::size_t(gen.below(3)), u' ');
            spaced += name;
            spaced += std::u16string(std::size_t(gen.below(3)), u' ');
            std::u16string row;
            switch (gen.below(4)) {
            case 0:
                row = u"gauge0" + number(line) + u'=' + spaced + u",1,1";
                referenced.insert(platform::upperName(trimmed(name)));
                break;
            case 1:
                row = u"  GAUGE1" + number(line) + u'=' + spaced + u",2";
                referenced.insert(platform::upperName(trimmed(name)));
                break;
            case 2:
                row = u"//gauge00=" + name + u",1"; // commented out: refers to nothing
                break;
            default:
                row = u"[Window00]";
            }
            text += platform::toUtf8(row) + "\r\n";
            description += u" {" + row + u'}';
        }
        return text;
    }
};

[[nodiscard]] std::u16string stemOf(const std::u16string &file)
{
    return file.substr(0, file.size() - 4);
}

// The bytes of a host file, or nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> contentOf(const std::string &hostPath)
{
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, std::size_t(got));
    ::close(fd);
    return bytes;
}

} // namespace

TEST(CleanRunProperty, NeverDeletesAReferencedGaugeAndEveryDeletedOneHasAnIdenticalCopy)
{
    Generator gen(20240611u);
    int deletedGauges = 0;
    int restoredGauges = 0;
    int failedRuns = 0;
    for (int i = 0; i < kInstallations; ++i) {
        const RandomInstallation setup(gen);
        SCOPED_TRACE(std::to_string(i) + ": " + platform::toUtf8(setup.description));

        FixtureInstallation fixture({{"GAUGES/", {}}, {"AIRCRAFT/", {}}, {"Backup/", {}}});
        fixture.add(setup.panels);
        for (const auto &[file, gauge] : setup.gauges) {
            const std::string name = "GAUGES/" + platform::toUtf8(file);
            fixture.add({{name, gauge.content}});
            if (gauge.readOnly)
                fixture.setPermissions(name, S_IRUSR);
        }

        RecordingLog log;
        RecordingProgress progress(log);
        RecordingMain main(log);
        GauModule::MainFields fields;
        if (setup.withBackup)
            fields.cPathBackup = u"C:\\FS98\\Backup";
        bool wentThrough = true;
        try {
            GauModule::runClean(fixture.fs(), main, progress, fields, GauModule::Confirmation::Given);
        } catch (const platform::PlatformError &) {
            ++failedRuns; // a stopped run must have lost nothing either
            wentThrough = false;
        }

        for (const auto &[file, gauge] : setup.gauges) {
            const std::string fileName = platform::toUtf8(file);
            const std::u16string stem = stemOf(file);
            const bool mustStay = file.starts_with(u'.') || setup.referenced.contains(platform::upperName(trimmed(stem)));
            if (const std::optional<std::string> installed = contentOf(fixture.host("GAUGES/" + fileName))) {
                EXPECT_EQ(*installed, gauge.content) << fileName;
                EXPECT_TRUE(mustStay || !wentThrough) << "kept " << fileName;
                continue;
            }
            ++deletedGauges;
            EXPECT_FALSE(mustStay) << "deleted " << fileName;
            if (!setup.withBackup)
                continue;
            const std::optional<std::string> copy = contentOf(fixture.host("Backup/" + platform::toUtf8(stem) + ".GAU"));
            ASSERT_TRUE(copy) << "no copy of " << fileName;
            EXPECT_EQ(*copy, gauge.content) << fileName;
        }
        // No half-made copy is left behind.
        for (const std::string &name : fixtures::filesIn(fixture.host("Backup")))
            EXPECT_TRUE(name.ends_with(".GAU") && !name.starts_with('.')) << name;
        if (!setup.withBackup)
            continue;

        // Every deleted gauge is back, under its name with ".GAU", with the same bytes.
        GauModule::RestoreLog restoreLog;
        EXPECT_NO_THROW(GauModule::restoreGauges(fixture.fs(), fixture.root(), u"C:\\FS98\\Backup", restoreLog));
        restoredGauges += int(restoreLog.restored.size());
        for (const auto &[file, gauge] : setup.gauges) {
            std::optional<std::string> content = contentOf(fixture.host("GAUGES/" + platform::toUtf8(file)));
            if (!content)
                content = contentOf(fixture.host("GAUGES/" + platform::toUtf8(stemOf(file)) + ".GAU"));
            ASSERT_TRUE(content) << "not restored: " << platform::toUtf8(file);
            EXPECT_EQ(*content, gauge.content) << platform::toUtf8(file);
        }
    }
    // The property says something only if gauges are deleted, and most runs go through.
    EXPECT_GT(deletedGauges, kInstallations / 2);
    EXPECT_GT(restoredGauges, kInstallations / 4);
    EXPECT_LT(failedRuns, kInstallations / 4);
    std::printf("%d gauges deleted, %d restored, %d runs stopped by a failure\n", deletedGauges, restoredGauges,
                failedRuns);
}
