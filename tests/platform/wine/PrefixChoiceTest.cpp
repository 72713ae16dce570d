/*
 * Tests how a Wine prefix is chosen. A --prefix option comes first, then WINEPREFIX, then ~/.wine
 * when its registry records the installation, then the front-ends' prefixes that record it, where
 * the newest system.reg wins and the rest are named. If none of these applies, ~/.wine is the
 * Default. FakeHome lays out prefixes in a temporary home, dating each registry against a fixed
 * moment, and choose passes option, environment and home to choosePrefix. Other tests cover notes
 * about passed-over prefixes and files, one prefix reached through links, the order of candidates,
 * that choosing writes nothing, and how a bad option is refused.
 */
#include "platform/wine/PrefixChoice.h"
#include "platform/wine/PrefixSearch.h"

#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/WineRegistry.h"

#include "Fixtures.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ftw.h>
#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::wine::PrefixSource;

namespace {

using Folders = std::vector<std::string>;

// Each search restarts after the inserted text, so a replacement that itself contains `from`
// cannot loop; used to put the real home or registry path in place of "<home>" and "<reg>".
std::string replacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// `part` is converted to UTF-16 before searching, since the notes are UTF-16.
bool contains(std::u16string_view text, std::string_view part)
{
    return text.find(platform::fromUtf8(part)) != std::u16string_view::npos;
}

using Notes = std::vector<std::u16string>;

// The front-ends' prefixes, when nothing on the way is passed over.
Folders frontEndPrefixes(const std::string &home)
{
    // Any passed-over note here fails the test and prints the notes, one per line.
    Notes passedOver;
    Folders prefixes = platform::wine::frontEndPrefixes(home, passedOver);
    EXPECT_TRUE(passedOver.empty()) << platform::toUtf8(platform::joined(passedOver, u"\n"));
    return prefixes;
}

// nftw callback; it returns remove's result, so a failed removal stops the walk.
int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

// FTW_DEPTH visits a folder's entries before the folder itself, so remove finds each folder empty;
// FTW_PHYS removes links without following them out of the tree; 16 caps the open descriptors.
void removeTree(const std::string &folder)
{
    ::nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A home folder in which Wine prefixes are laid out where the front-ends keep them.
class FakeHome
{
public:
    // A prefix at `relative` below home; its registry records C:\FS98 when `records`, and its
    // system.reg was last changed `age` seconds before a fixed moment.
    std::string addPrefix(const std::string &relative, bool records = true, int age = 0)
    {
        // drive_c and dosdevices make the folder look like a prefix even when the registry records
        // nothing.
        m_tree.makeFolder(relative + "/drive_c");
        m_tree.makeFolder(relative + "/dosdevices");
        const std::string reg = m_tree.writeFile(
            relative + "/system.reg", fixtures::registryWithPath(records ? "C:\\FS98" : "", fixtures::WineArch::Win64));
        // UTIME_OMIT leaves the access time; the change time is kMoment minus age, so age 300
        // gives 1'699'999'700 and a larger age means an older registry.
        const timespec times[2] = {{0, UTIME_OMIT}, {kMoment - age, 0}};
        if (::utimensat(AT_FDCWD, reg.c_str(), times, 0) != 0)
            throw std::runtime_error("cannot date " + reg);
        return path(relative);
    }
    [[nodiscard]] std::string path(const std::string &relative) const { return m_tree.path(relative); }
    [[nodiscard]] std::string home() const { return m_tree.root(); }
    [[nodiscard]] TempTree &tree() { return m_tree; }

    // An empty environment stands for WINEPREFIX unset, and nullopt for no --prefix option.
    [[nodiscard]] platform::wine::PrefixChoice choose(const std::string &environment = {},
                                                      std::optional<std::string> option = std::nullopt) const
    {
        return platform::wine::choosePrefix({std::move(option), environment, home()});
    }

private:
    // A fixed moment keeps the ages' order independent of the clock and of when the files were
    // written.
    static constexpr time_t kMoment = 1'700'000'000;
    TempTree m_tree;
};

struct LayoutCase
{
    const char *name;
    const char *prefix; // below home
    // Extra files written below home before the prefix is added.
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
    // Two decoy prefixes that record nothing, one of them a front-end folder that sorts first, so
    // only the case's own prefix qualifies.
    home.addPrefix(".wine", false);
    home.addPrefix("Games/a-first-game-without-it", false);
    // "<home>" is replaced so a library list points into this temporary home.
    for (const auto &[name, bytes] : GetParam().extra)
        home.tree().writeFile(name, replacedAll(bytes, "<home>", home.home()));
    const std::string prefix = home.addPrefix(GetParam().prefix);

    const platform::wine::PrefixChoice choice = home.choose();
    EXPECT_EQ(choice.folder, prefix);
    EXPECT_EQ(choice.source, PrefixSource::FrontEnd);
    EXPECT_TRUE(choice.others.empty());
    EXPECT_EQ(platform::wine::choiceNotes(choice),
              std::vector<std::u16string>{u"using the Wine prefix " + platform::fromUtf8(prefix)
                                          + u", whose registry records Flight Simulator 98"});
}

// A library list naming two libraries; the second makes SteamLibrary a place to look for prefixes.
const std::string kLibraries = "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"<home>/.local/share/Steam\"\n\t}\n"
                               "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"<home>/SteamLibrary\"\n\t}\n}\n";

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
                   {{".local/share/Steam/steamapps/libraryfolders.vdf", kLibraries}}},
        LayoutCase{"SteamDamagedLibraryList",
                   ".local/share/Steam/steamapps/compatdata/2001/pfx",
                   {{".local/share/Steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"0\" { \"path"}}}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST(PrefixChoice, TheOrderOfTheNamedPlaces)
{
    FakeHome home;
    // ~/.wine is 100 s older than the front-end prefix and still wins, because ~/.wine comes first
    // in the order.
    const std::string homeWine = home.addPrefix(".wine", true, 100);
    const std::string lutris = home.addPrefix("Games/fs98");
    const std::string named = home.addPrefix("named", false);

    // The option wins over the environment.
    EXPECT_EQ(home.choose("/elsewhere", named).folder, named);
    EXPECT_EQ(home.choose("/elsewhere", named).source, PrefixSource::Option);
    // WINEPREFIX is taken as it stands, as Wine takes it.
    EXPECT_EQ(home.choose("/elsewhere").folder, "/elsewhere");
    EXPECT_EQ(home.choose("/elsewhere").source, PrefixSource::Environment);
    // ~/.wine that records an installation wins over a front-end's newer one.
    EXPECT_EQ(home.choose().folder, homeWine);
    EXPECT_EQ(home.choose().source, PrefixSource::HomeWine);
    EXPECT_TRUE(platform::wine::choiceNotes(home.choose()).empty());

    // Without system.reg, ~/.wine records nothing, so the front-end prefix is taken.
    ASSERT_EQ(std::remove(home.path(".wine/system.reg").c_str()), 0);
    EXPECT_EQ(home.choose().folder, lutris);
    removeTree(home.path("Games"));
    // With no candidate left, ~/.wine is used as the Default even though it records nothing.
    EXPECT_EQ(home.choose().folder, homeWine);
    EXPECT_EQ(home.choose().source, PrefixSource::Default);
}

TEST(PrefixChoice, OfSeveralTheNewestRegistryWinsAndTheOthersAreNamed)
{
    FakeHome home;
    // Ages 300, 10 and 200: the bottles prefix (10) is newest and chosen, and the others come
    // newest first, steam (200) then lutris (300).
    const std::string lutris = home.addPrefix("Games/fs98", true, 300);
    const std::string bottles = home.addPrefix(".local/share/bottles/bottles/fs98", true, 10);
    const std::string steam = home.addPrefix(".local/share/Steam/steamapps/compatdata/7/pfx", true, 200);
    // The newest registry of all records nothing, so it is no candidate at all.
    home.addPrefix(".PlayOnLinux/wineprefix/newest-but-empty", false, 0);

    const platform::wine::PrefixChoice choice = home.choose();
    EXPECT_EQ(choice.folder, bottles);
    EXPECT_EQ(choice.others, (Folders{steam, lutris}));
    const std::vector<std::u16string> notes = platform::wine::choiceNotes(choice);
    ASSERT_EQ(notes.size(), 3u);
    // Each other prefix's note names it along with the option that would pick it.
    EXPECT_TRUE(contains(notes[1], steam) && contains(notes[1], "--prefix " + steam)) << platform::toUtf8(notes[1]);
    EXPECT_TRUE(contains(notes[2], lutris)) << platform::toUtf8(notes[2]);
}

TEST(PrefixSearch, APrefixReachedTwiceIsOnePrefix)
{
    FakeHome home;
    const std::string steam = home.addPrefix(".local/share/Steam/steamapps/compatdata/7/pfx");
    home.tree().makeFolder(".steam");
    home.tree().makeFolder("Games");
    // The pfx folder is reached three ways: directly, through .steam/steam and through
    // Games/linked; it is expected once, under the linked name.
    ASSERT_EQ(::symlink(home.path(".local/share/Steam").c_str(), home.path(".steam/steam").c_str()), 0);
    ASSERT_EQ(::symlink(steam.c_str(), home.path("Games/linked").c_str()), 0);
    EXPECT_EQ(frontEndPrefixes(home.home()), Folders{home.path("Games/linked")});
    EXPECT_TRUE(home.choose().others.empty());
}

TEST(PrefixSearch, HiddenFoldersAndFilesAreNoCandidates)
{
    FakeHome home;
    // Hidden folders, plain files and a compatdata entry without pfx are all skipped.
    home.addPrefix("Games/.hidden");
    home.tree().writeFile(".PlayOnLinux/wineprefix/a-file", "x");
    home.tree().makeFolder(".local/share/Steam/steamapps/compatdata/9"); // no pfx
    EXPECT_TRUE(frontEndPrefixes(home.home()).empty());
    EXPECT_EQ(home.choose().source, PrefixSource::Default);
}

TEST(PrefixSearch, CandidatesOfOneFrontEndComeInNameOrder)
{
    FakeHome home;
    for (const char *name : {"zulu", "Alpha", "b", "\xC3\xA9t\xC3\xA9"})
        home.tree().makeFolder(std::string("Games/") + name + "/drive_c");
    // The expected order matches plain byte order: 'A' before 'b' before 'z', and the name that
    // starts with byte 0xC3 last.
    EXPECT_EQ(frontEndPrefixes(home.home()),
              (Folders{home.path("Games/Alpha"), home.path("Games/b"), home.path("Games/zulu"),
                       home.path("Games/\xC3\xA9t\xC3\xA9")}));
}

TEST(PrefixChoice, NothingIsWritten)
{
    FakeHome home;
    home.addPrefix(".wine", false);
    home.addPrefix("Games/fs98");
    home.addPrefix(".local/share/Steam/steamapps/compatdata/7/pfx");
    home.tree().writeFile(".local/share/Steam/steamapps/libraryfolders.vdf", kLibraries);
    // Comparing snapshots before and after shows that choosing leaves the home unchanged.
    const std::vector<std::string> before = fixtures::snapshot(home.home());
    EXPECT_EQ(home.choose().source, PrefixSource::FrontEnd);
    EXPECT_EQ(fixtures::snapshot(home.home()), before);
}

// A pipe where Steam's library list belongs is passed over, saying so: reading it could block forever.
TEST(PrefixSearch, ALibraryListThatIsNoFileIsPassedOver)
{
    FakeHome home;
    const std::string steam = home.addPrefix(".local/share/Steam/steamapps/compatdata/7/pfx");
    const std::string vdf = home.path(".local/share/Steam/steamapps/libraryfolders.vdf");
    ASSERT_EQ(::mkfifo(vdf.c_str(), 0600), 0);
    Notes passedOver;
    EXPECT_EQ(platform::wine::frontEndPrefixes(home.home(), passedOver), Folders{steam});
    // The note gives the reader's own failure message, and the pfx is still found through the
    // default library.
    EXPECT_EQ(passedOver,
              Notes{u"passed over Steam's list of library folders: Cannot open " + platform::fromUtf8(vdf)
                    + u": Not a regular file"});
    const platform::wine::PrefixChoice choice = home.choose();
    EXPECT_EQ(choice.folder, steam);
    // The passed-over note comes first among the choice's notes.
    EXPECT_EQ(platform::wine::choiceNotes(choice).front(), passedOver.front());
}

struct UnreadableCase
{
    const char *name;
    // Makes the registry at this host path unreadable.
    std::function<void(const std::string &systemReg)> spoil;
    const char *says; // after "Cannot ", "<reg>" standing for the registry's path
};

void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnreadableRegistry : public testing::TestWithParam<UnreadableCase>
{
};

// Through &&, the replacement is made only once the old registry has been unlinked.
void replaceWith(const std::string &systemReg, const std::function<int(const char *)> &make)
{
    ASSERT_TRUE(::unlink(systemReg.c_str()) == 0 && make(systemReg.c_str()) == 0) << systemReg;
}

// A prefix whose registry cannot be read is passed over, saying why, and the search goes on.
TEST_P(UnreadableRegistry, PrefixIsPassedOverWithANote)
{
    FakeHome home;
    // Both spoilt prefixes would win (~/.wine first in order, the lutris prefix newer than
    // bottles) if their registries could be read.
    const std::string spoiltWine = home.addPrefix(".wine");
    const std::string spoiltLutris = home.addPrefix("Games/fs98", true, 0);
    const std::string bottles = home.addPrefix(".local/share/bottles/bottles/fs98", true, 100);
    for (const std::string &prefix : {spoiltWine, spoiltLutris})
        GetParam().spoil(prefix + "/system.reg");

    const platform::wine::PrefixChoice choice = home.choose();
    EXPECT_EQ(choice.folder, bottles);
    EXPECT_EQ(choice.source, PrefixSource::FrontEnd);
    Notes expected;
    for (const std::string &prefix : {spoiltWine, spoiltLutris})
        expected.push_back(platform::fromUtf8("passed over the Wine prefix " + prefix + ": Cannot "
                                              + replacedAll(GetParam().says, "<reg>", prefix + "/system.reg")));
    // The notes keep the order of the search: ~/.wine, then the front-end prefix.
    EXPECT_EQ(choice.passedOver, expected);
    expected.push_back(u"using the Wine prefix " + platform::fromUtf8(bottles)
                       + u", whose registry records Flight Simulator 98");
    EXPECT_EQ(platform::wine::choiceNotes(choice), expected);

    // With nothing else found, ~/.wine stays the prefix, and the notes say why none was taken.
    removeTree(home.path(".local/share"));
    const platform::wine::PrefixChoice fallback = home.choose();
    EXPECT_EQ(fallback.source, PrefixSource::Default);
    EXPECT_EQ(platform::wine::choiceNotes(fallback), Notes(expected.begin(), expected.begin() + 2));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableRegistry,
    testing::Values(
        UnreadableCase{"Fifo", [](const std::string &reg) { replaceWith(reg, [](const char *at) { return ::mkfifo(at, 0600); }); },
                       "open <reg>: Not a regular file"},
        UnreadableCase{"LinkToDevZero",
                       [](const std::string &reg) { replaceWith(reg, [](const char *at) { return ::symlink("/dev/zero", at); }); },
                       "open <reg>: Not a regular file"},
        UnreadableCase{"Folder", [](const std::string &reg) { replaceWith(reg, [](const char *at) { return ::mkdir(at, 0755); }); },
                       "open <reg>: Is a directory"},
        // Sparse: it takes no room on the disk, and is read up to the limit only.
        UnreadableCase{"TooBig",
                       [](const std::string &reg) {
                           // One byte over the registry's limit, so the reader stops at the limit
                           // and reports the size.
                           ASSERT_EQ(::truncate(reg.c_str(), off_t(platform::wine::WineRegistry::kMaxFileBytes + 1)), 0);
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
    home.addPrefix("Games/fs98");
    home.tree().writeFile("a-file", "x");
    home.tree().makeFolder("empty");
    home.tree().makeFolder("other/drive_d");
    // The "other/" case keeps its trailing slash, so the refusal is expected to name the folder
    // without it.
    std::string given = home.path(GetParam().given);
    try {
        (void)home.choose({}, given);
        FAIL() << "accepted";
    } catch (const platform::PlatformError &error) {
        while (given.ends_with('/'))
            given.pop_back();
        EXPECT_EQ(error.message(),
                  u"Cannot use the Wine prefix " + platform::fromUtf8(given) + u": " + platform::fromUtf8(GetParam().says));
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
    home.tree().makeFolder("only-drive_c/drive_c");
    home.tree().makeFolder("only-dosdevices/dosdevices");
    home.tree().writeFile("only-registry/system.reg", fixtures::registryWithPath("C:\\FS98"));
    // The starting folder is saved so it can be restored before the expectations.
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(home.home().c_str()), 0);
    // A relative option is resolved against the current folder, and its trailing slash is dropped.
    const std::string relative = home.choose({}, "only-drive_c/").folder;
    const std::string gone = home.tree().makeFolder("gone");
    // Deleting the folder the process is in leaves a relative option with nothing to resolve
    // against.
    ASSERT_TRUE(::chdir(gone.c_str()) == 0 && ::rmdir(gone.c_str()) == 0);
    std::u16string message;
    try {
        (void)home.choose({}, "only-drive_c");
    } catch (const platform::PlatformError &error) {
        message = error.message();
    }
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(relative, home.path("only-drive_c"));
    EXPECT_EQ(message, u"Cannot use the Wine prefix only-drive_c: The current folder is gone, so a relative path names nothing");
    // Any one of drive_c, dosdevices or system.reg is enough for the option to be taken.
    for (const char *part : {"only-dosdevices", "only-registry"})
        EXPECT_EQ(home.choose({}, home.path(part)).folder, home.path(part));
}

TEST(PrefixChoice, NotesAndFailuresAreToldAtStart)
{
    std::vector<std::u16string> told;
    const auto tell = [&](std::u16string_view line) { told.emplace_back(line); };
    TempTree tree;
    // A refused option is told once, as one line, and gives no choice.
    EXPECT_EQ(platform::wine::choosePrefixOfThisProcess(tree.path("nowhere"), tell), std::nullopt);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], u"Cannot use the Wine prefix " + platform::fromUtf8(tree.path("nowhere")) + u": No such folder");
    told.clear();
    const std::string prefix = tree.makeWinePrefix();
    const auto choice = platform::wine::choosePrefixOfThisProcess(prefix, tell);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->folder, prefix);
    EXPECT_EQ(choice->source, PrefixSource::Option);
    // An option that is accepted has no notes, so nothing is told.
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(platform::wine::prefixHelp().starts_with(u"The Wine prefix is the folder --prefix names"));
}

} // namespace
