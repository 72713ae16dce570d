#include "Fixtures.h"
#include "Launch.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kReport = QString::fromUtf8(DIALTRIM_REPORT_PROGRAM);
const QString kDialtrim = QString::fromUtf8(DIALTRIM_PROGRAM);

// What the programs get here: far more memory than they need and far less than a 2 GiB file read
// whole; time enough for any honest run, so that a FIFO's endless wait fails the test. Under
// AddressSanitizer, which reserves terabytes of address space, there is no memory limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kMemoryLimit = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr qint64 kMemoryLimit = 0;
#else
constexpr qint64 kMemoryLimit = qint64(512) << 20;
#endif
#else
constexpr qint64 kMemoryLimit = qint64(512) << 20;
#endif
constexpr int kTimeoutSeconds = 300;

std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// A home folder with Wine prefixes where the front-ends keep them, each holding C:\FS98.
class FakeHome
{
public:
    // A prefix below home. With `gauge`, C:\FS98 holds that one unused gauge and the registry records
    // it; its system.reg changed `age` seconds before a fixed moment.
    QString addPrefix(const QString &relative, const QString &gauge = {}, int age = 0, bool dosdevices = true)
    {
        if (dosdevices) {
            m_tree.makeFolder(relative + u"/dosdevices"_s);
            QFile::link(u"../drive_c"_s, m_tree.path(relative + u"/dosdevices/c:"_s));
        }
        m_tree.makeFolder(relative + u"/drive_c"_s);
        if (!gauge.isEmpty())
            m_tree.add(fixtures::installation(relative + u"/drive_c/FS98"_s, "gauge00=Compass,1\r\n",
                                              {{u"Compass.gau"_s, "c"}, {gauge + u".GAU"_s, "g"}}));
        const QString reg = m_tree.writeFile(
            relative + u"/system.reg"_s,
            fixtures::registryWithPath(gauge.isEmpty() ? QString() : u"C:\\FS98"_s, fixtures::WineArch::Win64));
        QFile file(reg);
        if (!file.open(QIODevice::ReadWrite)
            || !file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 - age), QFileDevice::FileModificationTime))
            throw std::runtime_error("cannot date " + reg.toStdString());
        return m_tree.path(relative);
    }

    [[nodiscard]] ProgramRun report(const QStringList &arguments, std::optional<QString> winePrefix = {},
                                    const QString &program = kReport) const
    {
        return run({.program = program,
                    .arguments = arguments,
                    .home = m_tree.root(),
                    .winePrefix = std::move(winePrefix),
                    .memoryLimit = kMemoryLimit,
                    .timeoutSeconds = kTimeoutSeconds});
    }
    [[nodiscard]] QString path(const QString &relative) const { return m_tree.path(relative); }
    [[nodiscard]] QString home() const { return m_tree.root(); }
    [[nodiscard]] TempTree &tree() { return m_tree; }

private:
    TempTree m_tree;
};

QString usingLine(const QString &prefix)
{
    return u"dialtrim-report: using the Wine prefix "_s + prefix + u", whose registry records Flight Simulator 98\n"_s;
}

// The unused gauges the analysis found, from its JSON.
QString unused(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().value(u"files"_s).toVariant().toStringList().filter(u"*"_s).join(u',');
}

struct LayoutCase
{
    const char *name;
    const char *prefix;
    std::vector<TempTree::Entry> extra; // "<home>" in a file's bytes stands for the home folder
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrontEndLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(FrontEndLayout, ReportFindsTheInstallationAndNamesThePrefix)
{
    FakeHome home;
    home.addPrefix(u".wine"_s);
    for (const auto &[name, bytes] : GetParam().extra)
        home.tree().writeFile(name, QByteArray(bytes).replace("<home>", home.home().toUtf8()));
    const QString prefix = home.addPrefix(QString::fromUtf8(GetParam().prefix), u"Radio"_s);
    const ProgramRun result = home.report({u"--json"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(QString::fromUtf8(result.err), usingLine(prefix));
    EXPECT_EQ(unused(result.out), u"*Radio"_s) << text(result.out);
}

const QByteArray kLibraries = "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"<home>/.local/share/Steam\"\n\t}\n"
                              "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"<home>/Other Library\"\n\t}\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Layouts, FrontEndLayout,
    testing::Values(LayoutCase{"Lutris", "Games/fs98", {}},
                    LayoutCase{"Bottles", ".local/share/bottles/bottles/Flight Simulator", {}},
                    LayoutCase{"PlayOnLinux", ".PlayOnLinux/wineprefix/FS98", {}},
                    LayoutCase{"SteamDotSteam", ".steam/steam/steamapps/compatdata/4242/pfx", {}},
                    LayoutCase{"SteamLocalShare", ".local/share/Steam/steamapps/compatdata/4242/pfx", {}},
                    LayoutCase{"SteamExtraLibrary", "Other Library/steamapps/compatdata/4242/pfx",
                               {{u".local/share/Steam/steamapps/libraryfolders.vdf"_s, kLibraries}}}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST(PrefixSearch, OfSeveralTheNewestIsUsedAndTheOthersNamed)
{
    FakeHome home;
    const QString older = home.addPrefix(u"Games/older"_s, u"Older"_s, 50);
    const QString newest = home.addPrefix(u".PlayOnLinux/wineprefix/newest"_s, u"Newest"_s, 5);
    const ProgramRun result = home.report({u"--json"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(unused(result.out), u"*Newest"_s);
    EXPECT_EQ(QString::fromUtf8(result.err),
              usingLine(newest) + u"dialtrim-report: the Wine prefix "_s + older
                  + u" records it too (its system.reg changed earlier); --prefix "_s + older + u" chooses it\n"_s);
}

TEST(PrefixSearch, TheNamedPrefixesComeFirst)
{
    FakeHome home;
    home.addPrefix(u"Games/fs98"_s, u"Lutris"_s);
    const QString bare = home.addPrefix(u"bare"_s);
    const QString named = home.addPrefix(u"named"_s, u"Named"_s);

    // WINEPREFIX is used as it is, even when it records nothing.
    ProgramRun result = home.report({u"--json"_s}, bare);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("No Flight Simulator 98 installation is recorded")) << text(result.err);

    result = home.report({u"--json"_s, u"--prefix"_s, named}, bare);
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(unused(result.out), u"*Named"_s);
    EXPECT_TRUE(result.err.isEmpty()) << text(result.err);

    // ~/.wine that records the installation is used without a word.
    home.addPrefix(u".wine"_s, u"HomeWine"_s);
    result = home.report({u"--json"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(unused(result.out), u"*HomeWine"_s);
    EXPECT_TRUE(result.err.isEmpty()) << text(result.err);
}

TEST(PrefixSearch, NothingFoundLeavesHomeWine)
{
    FakeHome home;
    home.addPrefix(u"Games/other-game"_s);
    const ProgramRun result = home.report({u"--json"_s});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(result.err), u"dialtrim-report: Cannot find the installation folder in "_s + home.home()
                                                 + u"/.wine/system.reg: No Flight Simulator 98 installation is recorded\n"_s);
}

TEST(PrefixSearch, NothingIsWritten)
{
    FakeHome home;
    home.addPrefix(u".wine"_s);
    home.addPrefix(u"Games/fs98"_s, u"Radio"_s);
    home.addPrefix(u".local/share/Steam/steamapps/compatdata/1/pfx"_s, u"Radio"_s, 10);
    home.tree().writeFile(u".local/share/Steam/steamapps/libraryfolders.vdf"_s, kLibraries);
    const QStringList before = fixtures::snapshot(home.home());
    const ProgramRun result = home.report({u"--json"_s});
    ASSERT_EQ(result.exitCode, 0) << text(result.err);
    EXPECT_EQ(fixtures::snapshot(home.home()), before);
}

// --- what the search cannot read ------------------------------------------------------------------

const QString kVdf = u".local/share/Steam/steamapps/libraryfolders.vdf"_s;

// A sparse system.reg of 2 GiB that begins as a good one: reading it whole takes more memory than
// the programs get here.
void makeHuge(FakeHome &home, const QString &prefix)
{
    const QByteArray reg = QFile::encodeName(home.path(prefix + u"/system.reg"_s));
    ASSERT_EQ(::truncate(reg.constData(), qint64(2) << 30), 0);
}

// Just under 4 MiB of the older layout listing about 420,000 short paths that do not exist, then
// the library that holds the prefix.
QByteArray manyPaths(const QString &home)
{
    const QByteArray last = "0 \"" + home.toUtf8() + "/Other Library\"\n}\n";
    QByteArray vdf = "libraryfolders\n{\n";
    for (int i = 0; vdf.size() < 4 * 1024 * 1024 - last.size() - 16; ++i)
        vdf += "0 /~" + QByteArray::number(i, 36) + '\n';
    return vdf + last;
}

struct PassedOverCase
{
    const char *name;
    const char *prefix; // the prefix that records the installation, below home
    // Spoils something the search reads; returns the notes expected, "<home>" standing for home.
    std::function<QStringList(FakeHome &)> spoil;
};

void PrintTo(const PassedOverCase &c, std::ostream *os)
{
    *os << c.name;
}

class PassedOver : public testing::TestWithParam<PassedOverCase>
{
};

const QString kSteamPrefix = u".local/share/Steam/steamapps/compatdata/4242/pfx"_s;
const QString kListNote = u"passed over Steam's list of library folders: Cannot open <home>/"_s + kVdf
    + u": Not a regular file"_s;

// Neither program hangs, runs out of memory or aborts on what it finds in place of the files it
// reads: the report analyses the prefix found, and the window program goes on to open its window
// (which fails at once here, as no window system is reachable) after the same notes.
TEST_P(PassedOver, BothProgramsSayWhatTheyPassedOverAndGoOn)
{
    FakeHome home;
    const QString prefix = home.addPrefix(QString::fromUtf8(GetParam().prefix), u"Radio"_s);
    QStringList notes = GetParam().spoil(home);
    notes.replaceInStrings(u"<home>"_s, home.home());
    const QString told = notes.isEmpty() ? QString() : u"dialtrim-report: "_s + notes.join(u"\ndialtrim-report: "_s) + u'\n';

    const ProgramRun report = home.report({u"--json"_s});
    ASSERT_EQ(report.exitCode, 0) << text(report.err);
    EXPECT_EQ(QString::fromUtf8(report.err), told + usingLine(prefix));
    EXPECT_EQ(unused(report.out), u"*Radio"_s) << text(report.out);

    const ProgramRun window = home.report({}, {}, kDialtrim);
    const QString windowTold = QString(told + usingLine(prefix)).replace(u"dialtrim-report: "_s, u"dialtrim: "_s);
    EXPECT_TRUE(QString::fromUtf8(window.err).startsWith(windowTold)) << text(window.err);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PassedOver,
    testing::Values(
        // Before, the open waited for a writer for ever.
        PassedOverCase{"LibraryListIsAFifo", ".local/share/Steam/steamapps/compatdata/4242/pfx",
                       [](FakeHome &home) {
                           EXPECT_EQ(::mkfifo(QFile::encodeName(home.path(kVdf)).constData(), 0600), 0);
                           return QStringList{kListNote};
                       }},
        // Before, the device's size of 0 passed the size check, and its bytes filled the memory.
        PassedOverCase{"LibraryListLinksToDevZero", ".local/share/Steam/steamapps/compatdata/4242/pfx",
                       [](FakeHome &home) {
                           EXPECT_TRUE(QFile::link(u"/dev/zero"_s, home.path(kVdf)));
                           return QStringList{kListNote};
                       }},
        // Before, each path was compared with every earlier one: this took minutes.
        PassedOverCase{"LibraryListOfManyPaths", "Other Library/steamapps/compatdata/4242/pfx",
                       [](FakeHome &home) {
                           home.tree().writeFile(kVdf, manyPaths(home.home()));
                           return QStringList{};
                       }},
        // Before, the file was read whole, twice, and the program aborted when memory ran out.
        PassedOverCase{"HomeWineRegistryIsHuge", "Games/fs98",
                       [](FakeHome &home) {
                           home.addPrefix(u".wine"_s, u"Wrong"_s);
                           makeHuge(home, u".wine"_s);
                           return QStringList{u"passed over the Wine prefix <home>/.wine: Cannot read "
                                              "<home>/.wine/system.reg: File too large: it holds more than 256 MiB"_s};
                       }},
        PassedOverCase{"FrontEndRegistryIsHuge", "Games/fs98",
                       [](FakeHome &home) {
                           home.addPrefix(u".local/share/bottles/bottles/huge"_s, u"Wrong"_s, -100);
                           makeHuge(home, u".local/share/bottles/bottles/huge"_s);
                           return QStringList{u"passed over the Wine prefix <home>/.local/share/bottles/bottles/huge: "
                                              "Cannot read <home>/.local/share/bottles/bottles/huge/system.reg: File too "
                                              "large: it holds more than 256 MiB"_s};
                       }}),
    [](const testing::TestParamInfo<PassedOverCase> &info) { return std::string(info.param.name); });

// The registry of the prefix in use that cannot be read is a failure that says so.
TEST(PrefixSearch, HugeRegistryOfThePrefixInUseIsAFailure)
{
    FakeHome home;
    const QString named = home.addPrefix(u"named"_s, u"Radio"_s);
    makeHuge(home, u"named"_s);
    const QString tooLarge = u": File too large: it holds more than 256 MiB\n"_s;
    ProgramRun result = home.report({u"--json"_s}, named);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(result.err), u"dialtrim-report: Cannot read "_s + named + u"/system.reg"_s + tooLarge);

    // ~/.wine, passed over in the search, is still the prefix when nothing else records it.
    const QString homeWine = home.addPrefix(u".wine"_s, u"Radio"_s);
    makeHuge(home, u".wine"_s);
    result = home.report({u"--json"_s});
    EXPECT_EQ(result.exitCode, 1);
    const QString cannot = u"Cannot read "_s + homeWine + u"/system.reg"_s + tooLarge;
    EXPECT_EQ(QString::fromUtf8(result.err), u"dialtrim-report: passed over the Wine prefix "_s + homeWine + u": "_s
                                                 + cannot + u"dialtrim-report: "_s + cannot);
}

// Wine links c: to drive_c again when dosdevices/ is gone; so must the analysis.
TEST(PrefixSearch, APrefixWithoutDosdevicesReadsCFromDriveC)
{
    FakeHome home;
    const QString prefix = home.addPrefix(u"Games/fs98"_s, u"Radio"_s, 0, false);
    for (const std::optional<QString> &winePrefix : {std::optional<QString>{}, std::optional<QString>{prefix}}) {
        const ProgramRun result = home.report({u"--json"_s, u"C:\\FS98"_s}, winePrefix);
        ASSERT_EQ(result.exitCode, 0) << text(result.err);
        EXPECT_EQ(unused(result.out), u"*Radio"_s);
    }
}

} // namespace
