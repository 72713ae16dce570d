/*
 * Tests how a Wine prefix is chosen over a fake home folder: a --prefix option first, then
 * WINEPREFIX, then a ~/.wine whose registry records C:\FS98, then the front-end prefixes that
 * record it, and ~/.wine as the default. FakeHome lays out prefixes with drive_c, dosdevices and a
 * system.reg dated a given number of seconds before a fixed moment, so that "newest registry" is
 * decided by the test and not by the clock. Among front-end prefixes the newest recording registry
 * wins and the rest are listed as others. Unreadable registries are passed over with a note, a
 * folder reached twice through links counts once, and choosing never writes to home. An option
 * that names no usable prefix throws a PlatformError whose message names the folder.
 */
#include "install/PrefixChoice.h"
#include "install/PrefixSearch.h"

#include "platform/PlatformError.h"
#include "platform/WineRegistry.h"

#include "Fixtures.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using install::PrefixSource;

namespace {

// A home folder in which Wine prefixes are laid out where the front-ends keep them.
class FakeHome
{
public:
    // A prefix at `relative` below home; its registry records C:\FS98 when `records`, and its
    // system.reg was last changed `age` seconds before a fixed moment.
    QString addPrefix(const QString &relative, bool records = true, int age = 0)
    {
        // All three parts are made here, though the option tests show that one of them is enough
        // for a folder to count as a prefix.
        m_tree.makeFolder(relative + u"/drive_c"_s);
        m_tree.makeFolder(relative + u"/dosdevices"_s);
        const QString reg = m_tree.writeFile(relative + u"/system.reg"_s,
                                             fixtures::registryWithPath(records ? u"C:\\FS98"_s : QString(),
                                                                        fixtures::WineArch::Win64));
        // QFileDevice::setFileTime acts on an open file, so the registry is opened first; a
        // failure throws so that no test runs with an undated registry.
        QFile file(reg);
        if (!file.open(QIODevice::ReadWrite)
            || !file.setFileTime(kMoment.addSecs(-age), QFileDevice::FileModificationTime))
            throw std::runtime_error("cannot date " + reg.toStdString());
        return path(relative);
    }
    [[nodiscard]] QString path(const QString &relative) const { return m_tree.path(relative); }
    [[nodiscard]] QString home() const { return m_tree.root(); }
    [[nodiscard]] TempTree &tree() { return m_tree; }

    // An empty environment string is taken as no WINEPREFIX: choose() with no arguments falls
    // through to ~/.wine and the front-ends.
    [[nodiscard]] install::PrefixChoice choose(const QString &environment = {},
                                               std::optional<QString> option = std::nullopt) const
    {
        return install::choosePrefix({std::move(option), environment, home()});
    }

private:
    // A fixed moment keeps the ages comparable between prefixes; for example, age 10 is newer than
    // age 300.
    inline static const QDateTime kMoment = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    TempTree m_tree;
};

struct LayoutCase
{
    const char *name;
    const char *prefix; // below home
    std::vector<TempTree::Entry> extra; // "<home>" in a file's bytes stands for the home folder
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class FrontEndLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(FrontEndLayout, FindsThePrefixThatRecordsTheInstallation)
{
    FakeHome home;
    // Neither of these records the installation; "a-first-game" sorts before the real prefix, so
    // the search must skip it rather than take the first folder under Games.
    home.addPrefix(u".wine"_s, false);
    home.addPrefix(u"Games/a-first-game-without-it"_s, false);
    for (const auto &[name, bytes] : GetParam().extra)
        home.tree().writeFile(name, QByteArray(bytes).replace("<home>", home.home().toUtf8()));
    const QString prefix = home.addPrefix(QString::fromUtf8(GetParam().prefix));

    const install::PrefixChoice choice = home.choose();
    EXPECT_EQ(choice.folder, prefix);
    EXPECT_EQ(choice.source, PrefixSource::FrontEnd);
    EXPECT_TRUE(choice.others.isEmpty());
    EXPECT_EQ(install::choiceNotes(choice),
              QStringList{u"using the Wine prefix "_s + prefix + u", whose registry records Flight Simulator 98"_s});
}

// A Steam library list naming two libraries; only the second, <home>/SteamLibrary, holds the
// prefix in the SteamExtraLibrary case.
const QByteArray kLibraries = "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"<home>/.local/share/Steam\"\n\t}\n"
                              "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"<home>/SteamLibrary\"\n\t}\n}\n";

// The damaged library list is cut off mid-entry, and the default Steam location must still be
// searched.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FrontEndLayout,
    testing::Values(
        LayoutCase{"Lutris", "Games/flight-simulator-98", {}},
        LayoutCase{"Bottles", ".local/share/bottles/bottles/FS98", {}},
        LayoutCase{"PlayOnLinux", ".PlayOnLinux/wineprefix/FlightSimulator98", {}},
        LayoutCase{"SteamDotSteam", ".steam/steam/steamapps/compatdata/2001/pfx", {}},
        LayoutCase{"SteamLocalShare", ".local/share/Steam/steamapps/compatdata/2001/pfx", {}},
        LayoutCase{"SteamExtraLibrary",
                   "SteamLibrary/steamapps/compatdata/2001/pfx",
                   {{u".local/share/Steam/steamapps/libraryfolders.vdf"_s, kLibraries}}},
        LayoutCase{"SteamDamagedLibraryList",
                   ".local/share/Steam/steamapps/compatdata/2001/pfx",
                   {{u".local/share/Steam/steamapps/libraryfolders.vdf"_s, "\"libraryfolders\" { \"0\" { \"path"}}}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST(PrefixChoice, TheOrderOfTheNamedPlaces)
{
    FakeHome home;
    const QString homeWine = home.addPrefix(u".wine"_s, true, 100);
    const QString lutris = home.addPrefix(u"Games/fs98"_s);
    const QString named = home.addPrefix(u"named"_s, false);

    // The named prefix does not record the installation and still wins, because an option is taken
    // without checking the registry.
    EXPECT_EQ(home.choose(u"/elsewhere"_s, named).folder, named);
    EXPECT_EQ(home.choose(u"/elsewhere"_s, named).source, PrefixSource::Option);
    // WINEPREFIX is taken as it stands, as Wine takes it.
    EXPECT_EQ(home.choose(u"/elsewhere"_s).folder, u"/elsewhere"_s);
    EXPECT_EQ(home.choose(u"/elsewhere"_s).source, PrefixSource::Environment);
    // ~/.wine that records an installation wins over a front-end's newer one.
    EXPECT_EQ(home.choose().folder, homeWine);
    EXPECT_EQ(home.choose().source, PrefixSource::HomeWine);
    EXPECT_TRUE(install::choiceNotes(home.choose()).isEmpty());

    // Without its registry, ~/.wine no longer records the installation, so the Lutris prefix is
    // taken; once Games is gone too, ~/.wine comes back as the Default source.
    QFile::remove(home.path(u".wine/system.reg"_s));
    EXPECT_EQ(home.choose().folder, lutris);
    QDir(home.path(u"Games"_s)).removeRecursively();
    EXPECT_EQ(home.choose().folder, homeWine);
    EXPECT_EQ(home.choose().source, PrefixSource::Default);
}

TEST(PrefixChoice, OfSeveralTheNewestRegistryWinsAndTheOthersAreNamed)
{
    FakeHome home;
    // The ages are Lutris 300, Bottles 10 and Steam 200, so Bottles is chosen and the others
    // follow newest first: Steam, then Lutris. The PlayOnLinux prefix is newest but does not
    // record, so it is not listed at all.
    const QString lutris = home.addPrefix(u"Games/fs98"_s, true, 300);
    const QString bottles = home.addPrefix(u".local/share/bottles/bottles/fs98"_s, true, 10);
    const QString steam = home.addPrefix(u".local/share/Steam/steamapps/compatdata/7/pfx"_s, true, 200);
    home.addPrefix(u".PlayOnLinux/wineprefix/newest-but-empty"_s, false, 0);

    const install::PrefixChoice choice = home.choose();
    EXPECT_EQ(choice.folder, bottles);
    EXPECT_EQ(choice.others, (QStringList{steam, lutris}));
    const QStringList notes = install::choiceNotes(choice);
    ASSERT_EQ(notes.size(), 3);
    // The note for an unchosen prefix also shows the option that would select it.
    EXPECT_TRUE(notes[1].contains(steam) && notes[1].contains(u"--prefix "_s + steam)) << notes[1].toStdString();
    EXPECT_TRUE(notes[2].contains(lutris)) << notes[2].toStdString();
}

TEST(PrefixSearch, APrefixReachedTwiceIsOnePrefix)
{
    FakeHome home;
    const QString steam = home.addPrefix(u".local/share/Steam/steamapps/compatdata/7/pfx"_s);
    home.tree().makeFolder(u".steam"_s);
    home.tree().makeFolder(u"Games"_s);
    // The Steam prefix is now reachable through .steam/steam and through Games/linked; the
    // expectations show it found once, under the Games/linked path, with no duplicate in others.
    ASSERT_TRUE(QFile::link(home.path(u".local/share/Steam"_s), home.path(u".steam/steam"_s)));
    ASSERT_TRUE(QFile::link(steam, home.path(u"Games/linked"_s)));
    QStringList passedOver;
    EXPECT_EQ(install::frontEndPrefixes(home.home(), passedOver), QStringList{home.path(u"Games/linked"_s)});
    EXPECT_TRUE(passedOver.isEmpty());
    EXPECT_TRUE(home.choose().others.isEmpty());
}

TEST(PrefixSearch, HiddenFoldersAndFilesAreNoCandidates)
{
    FakeHome home;
    // A hidden folder under Games, a file in wineprefix and a compatdata entry without pfx are all
    // ignored, so the default applies.
    home.addPrefix(u"Games/.hidden"_s);
    home.tree().writeFile(u".PlayOnLinux/wineprefix/a-file"_s, "x");
    home.tree().makeFolder(u".local/share/Steam/steamapps/compatdata/9"_s); // no pfx
    QStringList passedOver;
    EXPECT_TRUE(install::frontEndPrefixes(home.home(), passedOver).isEmpty());
    EXPECT_TRUE(passedOver.isEmpty());
    EXPECT_EQ(home.choose().source, PrefixSource::Default);
}

TEST(PrefixChoice, NothingIsWritten)
{
    FakeHome home;
    home.addPrefix(u".wine"_s, false);
    home.addPrefix(u"Games/fs98"_s);
    home.addPrefix(u".local/share/Steam/steamapps/compatdata/7/pfx"_s);
    home.tree().writeFile(u".local/share/Steam/steamapps/libraryfolders.vdf"_s, kLibraries);
    // The snapshots before and after the choice must be equal, so the search creates, changes and
    // removes nothing in home.
    const QStringList before = fixtures::snapshot(home.home());
    EXPECT_EQ(home.choose().source, PrefixSource::FrontEnd);
    EXPECT_EQ(fixtures::snapshot(home.home()), before);
}

struct UnreadableCase
{
    const char *name;
    // Makes the registry at this host path unreadable.
    std::function<void(const QString &systemReg)> spoil;
    const char *says; // after "Cannot ", "<reg>" standing for the registry's path
};

void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnreadableRegistry : public testing::TestWithParam<UnreadableCase>
{
};

void replaceWith(const QString &systemReg, const std::function<bool(const QByteArray &)> &make)
{
    // Both steps are asserted together; an ASSERT here leaves only this helper, so the test body
    // goes on after a failure.
    const QByteArray host = QFile::encodeName(systemReg);
    ASSERT_TRUE(QFile::remove(systemReg) && make(host)) << host.toStdString();
}

// A prefix whose registry cannot be read is passed over, saying why, and the search goes on.
TEST_P(UnreadableRegistry, PrefixIsPassedOverWithANote)
{
    FakeHome home;
    // The two spoilt prefixes are the newest (age 0) and Bottles is the oldest, so it is chosen
    // only because the other two cannot be read.
    const QString spoiltWine = home.addPrefix(u".wine"_s);
    const QString spoiltLutris = home.addPrefix(u"Games/fs98"_s, true, 0);
    const QString bottles = home.addPrefix(u".local/share/bottles/bottles/fs98"_s, true, 100);
    for (const QString &prefix : {spoiltWine, spoiltLutris})
        GetParam().spoil(prefix + u"/system.reg"_s);

    const install::PrefixChoice choice = home.choose();
    EXPECT_EQ(choice.folder, bottles);
    EXPECT_EQ(choice.source, PrefixSource::FrontEnd);
    // The notes come in search order: ~/.wine first, then the Lutris prefix, then the prefix in
    // use.
    QStringList expected;
    for (const QString &prefix : {spoiltWine, spoiltLutris})
        expected.append(u"passed over the Wine prefix "_s + prefix + u": Cannot "_s
                        + QString::fromUtf8(GetParam().says).replace(u"<reg>"_s, prefix + u"/system.reg"_s));
    EXPECT_EQ(choice.passedOver, expected);
    expected.append(u"using the Wine prefix "_s + bottles + u", whose registry records Flight Simulator 98"_s);
    EXPECT_EQ(install::choiceNotes(choice), expected);

    // With nothing else found, ~/.wine stays the prefix, and the notes say why none was taken.
    QDir(home.path(u".local/share"_s)).removeRecursively();
    // With the Bottles prefix removed nothing usable is left, and the notes keep only the two
    // passed-over entries.
    const install::PrefixChoice fallback = home.choose();
    EXPECT_EQ(fallback.source, PrefixSource::Default);
    EXPECT_EQ(install::choiceNotes(fallback), expected.first(2));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableRegistry,
    testing::Values(
        UnreadableCase{"Fifo", [](const QString &reg) { replaceWith(reg, [](const QByteArray &h) { return ::mkfifo(h.constData(), 0600) == 0; }); },
                       "open <reg>: Not a regular file"},
        UnreadableCase{"LinkToDevZero", [](const QString &reg) { replaceWith(reg, [&](const QByteArray &) { return QFile::link(u"/dev/zero"_s, reg); }); },
                       "open <reg>: Not a regular file"},
        UnreadableCase{"Folder", [](const QString &reg) { replaceWith(reg, [&](const QByteArray &) { return QDir().mkdir(reg); }); },
                       "open <reg>: Is a directory"},
        // Sparse: it takes no room on the disk, and is read up to the limit only.
        UnreadableCase{"TooBig",
                       [](const QString &reg) {
                           // Extending the file to one byte past the limit gives a sparse file
                           // that is refused for its size.
                           ASSERT_EQ(::truncate(QFile::encodeName(reg).constData(),
                                                platform::WineRegistry::kMaxFileBytes + 1), 0);
                       },
                       "read <reg>: File too large: it holds more than 256 MiB"}),
    [](const testing::TestParamInfo<UnreadableCase> &info) { return std::string(info.param.name); });

struct BadPrefixCase
{
    const char *name;
    const char *given; // below home
    const char *says;
};

void PrintTo(const BadPrefixCase &c, std::ostream *os)
{
    *os << c.name;
}

class BadPrefixOption : public testing::TestWithParam<BadPrefixCase>
{
};

TEST_P(BadPrefixOption, IsRefusedNamingTheFolder)
{
    FakeHome home;
    home.addPrefix(u"Games/fs98"_s);
    home.tree().writeFile(u"a-file"_s, "x");
    home.tree().makeFolder(u"empty"_s);
    home.tree().makeFolder(u"other/drive_d"_s);
    const QString given = home.path(QString::fromUtf8(GetParam().given));
    try {
        (void)home.choose({}, given);
        FAIL() << "accepted";
    } catch (const platform::PlatformError &error) {
        // The folder is cleaned with QDir::cleanPath, so "other/" is named without its trailing
        // slash.
        EXPECT_EQ(error.message(), u"Cannot use the Wine prefix "_s + QDir::cleanPath(given) + u": "_s
                                       + QString::fromUtf8(GetParam().says));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPrefixOption,
    testing::Values(BadPrefixCase{"Missing", "nowhere", "No such folder"},
                    BadPrefixCase{"AFile", "a-file", "Not a folder"},
                    BadPrefixCase{"EmptyFolder", "empty", "Not a Wine prefix: it holds no system.reg, drive_c or dosdevices"},
                    BadPrefixCase{"NoPrefixParts", "other/", "Not a Wine prefix: it holds no system.reg, drive_c or dosdevices"}),
    [](const testing::TestParamInfo<BadPrefixCase> &info) { return std::string(info.param.name); });

TEST(PrefixChoice, PrefixOptionMayBeRelativeOrHoldOnlyPart)
{
    FakeHome home;
    home.tree().makeFolder(u"only-drive_c/drive_c"_s);
    home.tree().makeFolder(u"only-dosdevices/dosdevices"_s);
    home.tree().writeFile(u"only-registry/system.reg"_s, fixtures::registryWithPath(u"C:\\FS98"_s));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.home()));
    // A relative option is resolved against the current folder and returned as an absolute path
    // without the trailing slash.
    const QString relative = home.choose({}, u"only-drive_c/"_s).folder;
    const QString gone = home.tree().makeFolder(u"gone"_s);
    // The process is left inside a folder that no longer exists, so a relative option has nothing
    // to resolve against.
    ASSERT_TRUE(QDir::setCurrent(gone) && QDir().rmdir(gone));
    QString message;
    try {
        (void)home.choose({}, u"only-drive_c"_s);
    } catch (const platform::PlatformError &error) {
        message = error.message();
    }
    // The current folder is restored before any check, so later tests never run in the removed
    // folder.
    QDir::setCurrent(previous);
    EXPECT_EQ(relative, home.path(u"only-drive_c"_s));
    EXPECT_EQ(message, u"Cannot use the Wine prefix only-drive_c: The current folder is gone, so a relative path names nothing"_s);
    // A folder holding only dosdevices, or only system.reg, is accepted just as one holding only
    // drive_c.
    for (const char *part : {"only-dosdevices", "only-registry"})
        EXPECT_EQ(home.choose({}, home.path(QString::fromUtf8(part))).folder, home.path(QString::fromUtf8(part)));
}

} // namespace
