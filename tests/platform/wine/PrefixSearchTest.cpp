#include "Fixtures.h"
#include "Launch.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString kReport = QString::fromUtf8(DIALTRIM_REPORT_PROGRAM);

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

    [[nodiscard]] ProgramRun report(const QStringList &arguments, std::optional<QString> winePrefix = {}) const
    {
        return run({.program = kReport, .arguments = arguments, .home = m_tree.root(), .winePrefix = std::move(winePrefix)});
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
