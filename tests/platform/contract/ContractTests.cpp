// The guarantees a user's gauges rely on, as platform::WinFileSystem states them, checked against
// whichever implementation the program is linked with. Only the interface, the test file system and
// standard C++ are used here; races are staged through the fault seam, whose hook changes the disk.
#include "platform/Attributes.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/WinFileSystem.h"

#include "Fixtures.h"
#include "TestFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::FileOp;
using platform::ListedFile;
using platform::PlatformError;
using platform::ScopedFaultHook;
using platform::WinFileSystem;
namespace fs = std::filesystem;

const std::string kListed = "GAUGES/Clock.GAU";
const std::string kListedContent = "the listed clock";
const std::string kSwappedContent = "a file put in its place";

class Contract : public testing::Test
{
protected:
    Contract()
    {
        files.add({{kListed, kListedContent}, {"GAUGES/Radio.GAU", "radio"}, {"Backup/", {}}, {"Aside/", {}}});
    }

    [[nodiscard]] WinFileSystem &fileSystem() { return files.fs(); }

    // The file the search of GAUGES lists under `name`.
    [[nodiscard]] ListedFile listed(std::u16string_view name = u"Clock.GAU")
    {
        for (std::u16string found = fileSystem().findFirst(files.windows("GAUGES") + u"\\*.GAU", 0); !found.empty();
             found = fileSystem().findNext()) {
            if (found == name)
                return fileSystem().foundFile();
        }
        ADD_FAILURE() << "not listed: " << platform::toUtf8(name);
        return {};
    }

    [[nodiscard]] std::string read(const std::string &relative) { return files.tree().read(files.inTree(relative)); }
    [[nodiscard]] bool exists(const std::string &relative) { return files.tree().exists(files.inTree(relative)); }
    [[nodiscard]] bool readOnly(const std::string &relative) const
    {
        return (fs::status(files.host(relative)).permissions() & fs::perms::owner_write) == fs::perms::none;
    }
    void makeReadOnly(const std::string &relative)
    {
        fs::permissions(files.host(relative), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    // Another file under the listed name: the listed one moves aside, a new one takes its name.
    void swapListed(bool readOnlyNewcomer = false)
    {
        fs::rename(files.host(kListed), files.host("Aside/Clock.GAU"));
        files.add({{kListed, kSwappedContent}});
        if (readOnlyNewcomer)
            makeReadOnly(kListed);
    }

    // The names in a folder, whatever they are (a temporary file left behind included).
    [[nodiscard]] std::vector<std::string> namesIn(const std::string &relative) const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(files.host(relative)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `change` the first time the seam is asked for `op` on the listed file (or any path, with
    // `anyPath`), then lets the operation go on.
    [[nodiscard]] static ScopedFaultHook once(FileOp op, std::function<void()> change, bool anyPath = false)
    {
        return ScopedFaultHook([op, change = std::move(change), anyPath, done = false](FileOp asked,
                                                                                      std::u16string_view path) mutable {
            if (asked == op && !done && (anyPath || path.ends_with(u"Clock.GAU"))) {
                done = true;
                change();
            }
            return 0;
        });
    }

    TestFileSystem files;
};

// Whether `action` fails with a PlatformError.
bool fails(const std::function<void()> &action)
{
    try {
        action();
    } catch (const PlatformError &) {
        return true;
    }
    return false;
}

// The folder part of a Windows path, without its last backslash.
std::u16string folderOf(std::u16string_view path)
{
    return std::u16string(path.substr(0, path.rfind(u'\\')));
}

// --- the listed file is the one acted on ---------------------------------------------------------

struct SwapCase
{
    const char *name;
    FileOp seam;            // where the other file is put in place of the listed one
    bool measuredFirst;     // the listed file was measured before
    bool readOnlyNewcomer;  // the file put in its place is read-only
    std::function<void(WinFileSystem &, const ListedFile &, const std::u16string &backup)> act;
};

void PrintTo(const SwapCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListedFileIsTheOneActedOn : public Contract, public testing::WithParamInterface<std::tuple<SwapCase, bool>>
{
};

// Once the search has listed a file, another file put under its name is never measured, read,
// changed, copied or deleted: the operation fails, and both files stay as they are.
TEST_P(ListedFileIsTheOneActedOn, AFileSwappedInUnderTheNameIsNeverTouched)
{
    const auto &[c, inRun] = GetParam();
    std::optional<WinFileSystem::RunScope> run;
    if (inRun)
        run.emplace(fileSystem());
    const ListedFile file = listed();
    ASSERT_FALSE(file.isNull());
    if (c.measuredFirst) {
        ASSERT_EQ(fileSystem().fileLength(file), std::int64_t(kListedContent.size()));
    }
    const auto hook = once(c.seam, [&] { swapListed(c.readOnlyNewcomer); });
    EXPECT_TRUE(fails([&] { c.act(fileSystem(), file, files.windows("Backup/Clock.GAU")); }));
    EXPECT_EQ(read(kListed), kSwappedContent);
    EXPECT_EQ(read("Aside/Clock.GAU"), kListedContent);
    EXPECT_EQ(readOnly(kListed), c.readOnlyNewcomer);
    EXPECT_EQ(namesIn("Backup"), std::vector<std::string>());
}

const SwapCase kSwaps[] = {
    {"Length", FileOp::Length, false, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &) { (void)fs.fileLength(file); }},
    {"LengthAgain", FileOp::Length, true, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &) { (void)fs.fileLength(file); }},
    {"Attributes", FileOp::ReadAttributes, false, true,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &) { (void)fs.attributes(file); }},
    {"ClearReadOnly", FileOp::SetAttributes, false, true,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &) { fs.setAttributes(file, 0); }},
    {"ClearReadOnlyMeasured", FileOp::SetAttributes, true, true,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &) { fs.setAttributes(file, 0); }},
    {"Copy", FileOp::CopyRead, false, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &backup) { fs.copyFile(file, backup); }},
    {"CopyMeasured", FileOp::CopyRead, true, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &backup) { fs.copyFile(file, backup); }},
    {"CopyInto", FileOp::CopyRead, false, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &backup) {
         fs.copyInto(file, folderOf(backup), WinFileSystem::CopyName::Stem);
     }},
    {"CopyIntoMeasured", FileOp::CopyRead, true, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &backup) {
         fs.copyInto(file, folderOf(backup), WinFileSystem::CopyName::Source);
     }},
    {"Delete", FileOp::Delete, false, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &) { fs.deleteFile(file); }},
    {"DeleteMeasured", FileOp::Delete, true, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &) { fs.deleteFile(file); }},
    {"OpenText", FileOp::OpenText, false, false,
     [](WinFileSystem &fs, const ListedFile &file, const std::u16string &) { (void)fs.openText(file); }},
};

INSTANTIATE_TEST_SUITE_P(Swaps, ListedFileIsTheOneActedOn, testing::Combine(testing::ValuesIn(kSwaps), testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "InARun" : "OutsideARun");
                         });

// The folder the search opened is the one acted in: GAUGES renamed and another folder put in its
// place with a file of the same name, the delete still removes the listed file and nothing else.
TEST_F(Contract, TheFolderTheSearchOpenedIsTheOneActedIn)
{
    const WinFileSystem::RunScope run(fileSystem());
    const ListedFile file = listed();
    ASSERT_EQ(fileSystem().fileLength(file), std::int64_t(kListedContent.size()));
    bool swapped = false;
    const auto hook = once(FileOp::Delete, [&] {
        std::error_code error;
        fs::rename(files.host("GAUGES"), files.host("GAUGES.old"), error);
        swapped = !error;
        if (swapped)
            files.add({{kListed, kListedContent}});
    });
    fileSystem().deleteFile(file);
    if (swapped) {
        EXPECT_FALSE(exists("GAUGES.old/Clock.GAU"));
        EXPECT_EQ(read(kListed), kListedContent);
    } else {
        EXPECT_FALSE(exists(kListed));
    }
}

// --- a delete only while the file is what was copied or measured --------------------------------

struct ChangeCase
{
    const char *name;
    bool copied;
    bool replaced; // another file under the name, else the same file rewritten
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeleteOnlyWhatWasChecked : public Contract, public testing::WithParamInterface<ChangeCase>
{
};

TEST_P(DeleteOnlyWhatWasChecked, AChangedFileIsKept)
{
    const ChangeCase &c = GetParam();
    const WinFileSystem::RunScope run(fileSystem());
    const ListedFile file = listed();
    ASSERT_EQ(fileSystem().fileLength(file), std::int64_t(kListedContent.size()));
    if (c.copied)
        fileSystem().copyFile(file, files.windows("Backup/Clock.GAU"));
    const auto hook = once(FileOp::Delete, [&] {
        if (c.replaced)
            swapListed();
        else
            files.add({{kListed, kSwappedContent}});
    });
    EXPECT_TRUE(fails([&] { fileSystem().deleteFile(file); }));
    EXPECT_EQ(read(kListed), kSwappedContent);
    if (c.copied) {
        EXPECT_EQ(read("Backup/Clock.GAU"), kListedContent);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, DeleteOnlyWhatWasChecked,
                         testing::Values(ChangeCase{"RewrittenAfterMeasuring", false, false},
                                         ChangeCase{"ReplacedAfterMeasuring", false, true},
                                         ChangeCase{"RewrittenAfterCopying", true, false},
                                         ChangeCase{"ReplacedAfterCopying", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// This run's own changes are no change: a file made writable after it was copied is deleted.
TEST_F(Contract, OwnChangesDoNotCount)
{
    makeReadOnly(kListed);
    const WinFileSystem::RunScope run(fileSystem());
    const ListedFile file = listed();
    ASSERT_EQ(fileSystem().fileLength(file), std::int64_t(kListedContent.size()));
    fileSystem().copyFile(file, files.windows("Backup/Clock.GAU"));
    ASSERT_TRUE(fileSystem().attributes(file) & platform::Attr::ReadOnly);
    fileSystem().setAttributes(file, 0);
    fileSystem().deleteFile(file);
    EXPECT_FALSE(exists(kListed));
    EXPECT_EQ(read("Backup/Clock.GAU"), kListedContent);
}

// Read-only is cleared only on the checked file: the other files of the folder keep theirs.
TEST_F(Contract, ReadOnlyIsClearedOnlyOnTheCheckedFile)
{
    makeReadOnly(kListed);
    makeReadOnly("GAUGES/Radio.GAU");
    const ListedFile file = listed();
    fileSystem().setAttributes(file, 0);
    EXPECT_FALSE(readOnly(kListed));
    EXPECT_TRUE(readOnly("GAUGES/Radio.GAU"));
}

// --- hard links: a name goes, the file stays as it was ---------------------------------------------

// Three names of one file, each measured in one run. Removing the first changes the file (its link
// count and change time), but that change is this run's own: the second name is still copied and
// goes. Any other change meanwhile stops both.
struct OtherNameCase
{
    const char *name;
    std::function<void(TestFileSystem &)> meanwhile;
    bool secondGoes;
};

void PrintTo(const OtherNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class RemovingANameIsNoChangeToTheOthers : public Contract, public testing::WithParamInterface<OtherNameCase>
{
};

TEST_P(RemovingANameIsNoChangeToTheOthers, TheSecondNameGoesOnlyIfNothingElseChanged)
{
    files.add({{"G/A.GAU", "shared"}});
    fs::create_hard_link(files.host("G/A.GAU"), files.host("G/B.GAU"));
    fs::create_hard_link(files.host("G/A.GAU"), files.host("G/C.GAU"));
    const WinFileSystem::RunScope run(fileSystem());
    std::vector<ListedFile> names;
    for (std::u16string name = fileSystem().findFirst(files.windows("G") + u"\\*.GAU", 0); !name.empty();
         name = fileSystem().findNext())
        names.push_back(fileSystem().foundFile());
    ASSERT_EQ(names.size(), 3u);
    for (const ListedFile &name : names)
        EXPECT_EQ(fileSystem().fileLength(name), 6);
    fileSystem().deleteFile(names[0]);
    GetParam().meanwhile(files);
    EXPECT_EQ(fails([&] { fileSystem().copyFile(names[1], files.windows("Backup/B.GAU")); }), !GetParam().secondGoes);
    EXPECT_EQ(fails([&] { fileSystem().deleteFile(names[1]); }), !GetParam().secondGoes);
    EXPECT_EQ(exists("G/B.GAU"), !GetParam().secondGoes);
    EXPECT_EQ(namesIn("Backup"), GetParam().secondGoes ? std::vector<std::string>{"B.GAU"} : std::vector<std::string>());
    EXPECT_FALSE(exists("G/A.GAU"));
    EXPECT_TRUE(exists("G/C.GAU"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RemovingANameIsNoChangeToTheOthers,
    testing::Values(OtherNameCase{"NothingElse", [](TestFileSystem &) {}, true},
                    OtherNameCase{"Rewritten",
                                  [](TestFileSystem &files) { files.add({{"G/C.GAU", "shared+"}}); }, false},
                    OtherNameCase{"NameGivenToAnotherFile",
                                  [](TestFileSystem &files) {
                                      files.add({{"G/new", "shared"}});
                                      fs::rename(files.host("G/new"), files.host("G/B.GAU"));
                                  },
                                  false}),
    [](const auto &info) { return std::string(info.param.name); });

// A read-only file that has a name outside the listed folder as well: its read-only is lifted for
// the listed name alone, which goes; the file keeps its read-only state under its other name.
TEST_F(Contract, AReadOnlyFileWithAnotherNameStaysReadOnly)
{
    files.add({{"Outside.GAU", "shared"}});
    makeReadOnly("Outside.GAU");
    fs::create_hard_link(files.host("Outside.GAU"), files.host("GAUGES/Lear.GAU"));
    const WinFileSystem::RunScope run(fileSystem());
    const ListedFile lear = listed(u"Lear.GAU");
    ASSERT_EQ(fileSystem().fileLength(lear), 6);
    ASSERT_TRUE(fileSystem().attributes(lear) & platform::Attr::ReadOnly);
    fileSystem().setAttributes(lear, 0);
    EXPECT_FALSE(fileSystem().attributes(lear) & platform::Attr::ReadOnly);
    EXPECT_TRUE(readOnly("Outside.GAU"));
    fileSystem().deleteFile(lear);
    EXPECT_FALSE(exists("GAUGES/Lear.GAU"));
    EXPECT_TRUE(readOnly("Outside.GAU"));
    EXPECT_EQ(read("Outside.GAU"), "shared");
}

// --- what a run opened is released when it ends --------------------------------------------------

// When the outermost run ends every handle it opened is released, those of the files it listed and
// of the search it left open included; its files are no longer acted on, and keep their names.
TEST_F(Contract, NothingStaysOpenOnceTheRunEnds)
{
    ListedFile clock;
    {
        const WinFileSystem::RunScope run(fileSystem());
        {
            const WinFileSystem::RunScope inner(fileSystem());
            clock = listed();
            ASSERT_FALSE(clock.isNull());
            ASSERT_EQ(fileSystem().findFirst(files.windows("GAUGES") + u"\\*.GAU", 0), u"Clock.GAU");
        }
        EXPECT_NE(fixtures::openBelow(files.host("GAUGES")), std::vector<std::string>()); // an inner run keeps them
        EXPECT_EQ(fileSystem().fileLength(clock), std::int64_t(kListedContent.size()));
    }
    EXPECT_EQ(fixtures::openBelow(files.host("")), std::vector<std::string>());
    EXPECT_EQ(fileSystem().findNext(), u"");
    const auto reasonOf = [](const std::function<void()> &action) {
        try {
            action();
        } catch (const PlatformError &error) {
            return platform::toUtf8(error.reason());
        }
        return std::string("no failure");
    };
    const std::string ended = "The run that listed it has ended";
    EXPECT_EQ(reasonOf([&] { (void)fileSystem().fileLength(clock); }), ended);
    EXPECT_EQ(reasonOf([&] { (void)fileSystem().attributes(clock); }), ended);
    EXPECT_EQ(reasonOf([&] { fileSystem().setAttributes(clock, 0); }), ended);
    EXPECT_EQ(reasonOf([&] { fileSystem().copyFile(clock, files.windows("Backup/Clock.GAU")); }), ended);
    EXPECT_EQ(reasonOf([&] { (void)fileSystem().openText(clock); }), ended);
    EXPECT_EQ(reasonOf([&] { fileSystem().deleteFile(clock); }), ended);
    EXPECT_EQ(clock.name(), u"Clock.GAU");
    EXPECT_EQ(read(kListed), kListedContent);
    EXPECT_EQ(namesIn("Backup"), std::vector<std::string>());
}

// --- no copy replaces a file ----------------------------------------------------------------------

class CopyNeverReplaces : public Contract, public testing::WithParamInterface<std::string>
{
};

TEST_P(CopyNeverReplaces, ADestinationTakenInAnyLetterCaseIsAFailure)
{
    files.add({{"Backup/" + GetParam(), "an older backup"}});
    EXPECT_TRUE(fails([&] { fileSystem().copyFile(listed(), files.windows("Backup/Clock.GAU")); }));
    EXPECT_TRUE(fails([&] { fileSystem().copyFile(files.windows(kListed), files.windows("Backup/Clock.GAU")); }));
    for (const WinFileSystem::CopyName naming : {WinFileSystem::CopyName::Source, WinFileSystem::CopyName::Stem}) {
        try {
            fileSystem().copyInto(listed(), files.windows("Backup"), naming);
            ADD_FAILURE() << "copied into a folder that holds the name";
        } catch (const PlatformError &error) {
            EXPECT_EQ(platform::toUtf8(error.windowsPath()), platform::toUtf8(files.windows("Backup/Clock.GAU")));
        }
    }
    EXPECT_EQ(namesIn("Backup"), std::vector<std::string>{GetParam()});
    EXPECT_EQ(read("Backup/" + GetParam()), "an older backup");
}

INSTANTIATE_TEST_SUITE_P(Names, CopyNeverReplaces, testing::Values("Clock.GAU", "CLOCK.GAU", "clock.gau", "cLoCk.GaU"));

// A file that appears under the destination's name while the copy is written is kept.
TEST_F(Contract, AFileThatAppearsDuringTheCopyIsKept)
{
    const auto hook = once(FileOp::CopyWrite, [&] { files.add({{"Backup/CLOCK.gau", "appeared meanwhile"}}); }, true);
    EXPECT_TRUE(fails([&] { fileSystem().copyFile(listed(), files.windows("Backup/Clock.GAU")); }));
    EXPECT_EQ(namesIn("Backup"), std::vector<std::string>{"CLOCK.gau"});
    EXPECT_EQ(read("Backup/CLOCK.gau"), "appeared meanwhile");
}

// In a run of copies into one folder, a name that another program takes after the first copy is
// still never replaced, in any letter case.
TEST_F(Contract, ANameTakenBetweenCopiesOfARunIsKept)
{
    const WinFileSystem::RunScope run(fileSystem());
    fileSystem().copyInto(listed(u"Radio.GAU"), files.windows("Backup"), WinFileSystem::CopyName::Source);
    files.add({{"Backup/CLOCK.gau", "appeared meanwhile"}});
    EXPECT_TRUE(fails([&] { fileSystem().copyInto(listed(), files.windows("Backup"), WinFileSystem::CopyName::Source); }));
    EXPECT_EQ(namesIn("Backup"), (std::vector<std::string>{"CLOCK.gau", "Radio.GAU"}));
    EXPECT_EQ(read("Backup/CLOCK.gau"), "appeared meanwhile");
}

// --- a copy into a folder keeps the file's own name ------------------------------------------------

struct CopyIntoCase
{
    const char *name;
    std::string source; // the file's name in the folder Names (the host's: UTF-8 on Windows)
    WinFileSystem::CopyName naming;
    std::string copy; // the copy's name in Backup
};

void PrintTo(const CopyIntoCase &c, std::ostream *os)
{
    *os << c.name;
}

class CopyIntoNamesTheCopy : public Contract, public testing::WithParamInterface<CopyIntoCase>
{
};

// The copy is named after the listed file: whole, or up to its last dot and ".GAU". That is the
// name copyShownName gives, the one the seam and a failure name, and the one a listing then shows.
TEST_P(CopyIntoNamesTheCopy, AfterTheListedFile)
{
    const CopyIntoCase &c = GetParam();
    files.add({{"Names/" + c.source, "gauge bytes"}});
    const std::u16string shown = platform::fromUtf8(c.copy);
    ASSERT_FALSE(fileSystem().findFirst(files.windows("Names") + u"\\*", 0).empty());
    const ListedFile file = fileSystem().foundFile();
    EXPECT_EQ(platform::toUtf8(WinFileSystem::copyShownName(file, c.naming)), c.copy);
    std::vector<std::string> written;
    const ScopedFaultHook hook([&](FileOp op, std::u16string_view path) {
        if (op == FileOp::CopyWrite)
            written.push_back(platform::toUtf8(path));
        return 0;
    });
    fileSystem().copyInto(file, files.windows("Backup"), c.naming);
    EXPECT_EQ(namesIn("Backup"), std::vector<std::string>{c.copy});
    EXPECT_EQ(read("Backup/" + c.copy), "gauge bytes");
    EXPECT_EQ(read("Names/" + c.source), "gauge bytes");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), platform::toUtf8(files.windows("Backup/" + c.copy)));
    EXPECT_EQ(fileSystem().findFirst(files.windows("Backup") + u"\\*", 0), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CopyIntoNamesTheCopy,
    testing::Values(CopyIntoCase{"Stem", "Clock.gau", WinFileSystem::CopyName::Stem, "Clock.GAU"},
                    CopyIntoCase{"Source", "Clock.gau", WinFileSystem::CopyName::Source, "Clock.gau"},
                    CopyIntoCase{"DotsInTheStem", "a.b.gau", WinFileSystem::CopyName::Stem, "a.b.GAU"},
                    CopyIntoCase{"NoExtension", "Bare", WinFileSystem::CopyName::Stem, "Bare.GAU"},
                    CopyIntoCase{"SpacesInTheStem", " Clock .gau", WinFileSystem::CopyName::Stem, " Clock .GAU"},
                    CopyIntoCase{"NotAscii", "D\xC3\xA9j\xC3\xA0.gau", WinFileSystem::CopyName::Stem, "D\xC3\xA9j\xC3\xA0.GAU"},
                    CopyIntoCase{"NotAsciiAsItIs", "D\xC3\xA9j\xC3\xA0.gau", WinFileSystem::CopyName::Source,
                                 "D\xC3\xA9j\xC3\xA0.gau"}),
    [](const auto &info) { return std::string(info.param.name); });

// A folder that does not exist is a failure naming the copy's path there; nothing is made.
TEST_F(Contract, CopyIntoAMissingFolderFails)
{
    try {
        fileSystem().copyInto(listed(), files.windows("None"), WinFileSystem::CopyName::Stem);
        ADD_FAILURE() << "copied into a folder that does not exist";
    } catch (const PlatformError &error) {
        EXPECT_EQ(platform::toUtf8(error.windowsPath()), platform::toUtf8(files.windows("None/Clock.GAU")));
    }
    EXPECT_FALSE(exists("None"));
    EXPECT_EQ(read(kListed), kListedContent);
}

// --- every name a folder holds ---------------------------------------------------------------------

// Files, folders, dot names and links whose target is missing: every name, in any kind, that a copy
// could not take; "." and ".." are none of them.
TEST_F(Contract, AllNamesAreEveryNameAFolderHolds)
{
    files.add({{"GAUGES/Folder.GAU/", {}}, {"GAUGES/.Dot.GAU", "d"}, {"GAUGES/Inner.GAU/Deeper.GAU", "x"}});
    std::vector<std::string> expected{".Dot.GAU", "Clock.GAU", "Folder.GAU", "Inner.GAU", "Radio.GAU"};
    std::error_code error;
    fs::create_symlink(files.host("GAUGES/gone"), files.host("GAUGES/Dangling.GAU"), error);
    if (!error) // Windows lets only some users make links
        expected.push_back("Dangling.GAU");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names;
    for (const std::u16string &name : fileSystem().allNames(files.windows("GAUGES")))
        names.push_back(platform::toUtf8(name));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(fails([&] { (void)fileSystem().allNames(files.windows("None")); }));
}

// --- every copy is complete and flushed before it gets its name ----------------------------------

class CopyIsWholeBeforeItIsNamed : public Contract, public testing::WithParamInterface<bool>
{
};

// Whenever the copy writes, flushes or names its bytes, the name is not taken yet; once it is, the
// copy holds every byte. With and without the file system's unnamed files.
TEST_P(CopyIsWholeBeforeItIsNamed, TheNameAppearsOnlyOnAWholeCopy)
{
    const bool unnamedFiles = GetParam();
    const std::string big(300 * 1024 + 11, 'b');
    files.add({{"GAUGES/Big.GAU", big}});
    int writes = 0;
    const ScopedFaultHook hook([&](FileOp op, std::u16string_view) {
        if (op == FileOp::CopyUnnamed && !unnamedFiles)
            return EOPNOTSUPP;
        if (op == FileOp::CopyWrite) {
            ++writes;
            EXPECT_FALSE(exists("Backup/Big.GAU")) << "named before write " << writes;
        }
        return 0;
    });
    fileSystem().copyFile(listed(u"Big.GAU"), files.windows("Backup/Big.GAU"));
    EXPECT_GT(writes, 2);
    EXPECT_EQ(read("Backup/Big.GAU"), big);
    EXPECT_EQ(namesIn("Backup"), std::vector<std::string>{"Big.GAU"});
}

INSTANTIATE_TEST_SUITE_P(UnnamedFiles, CopyIsWholeBeforeItIsNamed, testing::Bool());

struct CopyFailureCase
{
    const char *name;
    FileOp op;
    int call; // which call of the seam for `op` fails
    int error;
    bool unnamedFiles;
};

void PrintTo(const CopyFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class CopyFailureLeavesNothing : public Contract, public testing::WithParamInterface<CopyFailureCase>
{
};

// A copy that fails at any of its steps leaves neither the destination nor a temporary file.
TEST_P(CopyFailureLeavesNothing, NoDestinationAndNoTemporary)
{
    const CopyFailureCase &c = GetParam();
    files.add({{"GAUGES/Big.GAU", std::string(300 * 1024 + 11, 'b')}});
    int calls = 0;
    const ScopedFaultHook hook([&](FileOp op, std::u16string_view) {
        if (op == FileOp::CopyUnnamed && !c.unnamedFiles)
            return EOPNOTSUPP;
        return op == c.op && ++calls == c.call ? c.error : 0;
    });
    EXPECT_TRUE(fails([&] { fileSystem().copyFile(listed(u"Big.GAU"), files.windows("Backup/Big.GAU")); }));
    EXPECT_EQ(namesIn("Backup"), std::vector<std::string>());
    EXPECT_TRUE(exists("GAUGES/Big.GAU"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CopyFailureLeavesNothing,
    testing::Values(CopyFailureCase{"FirstRead", FileOp::CopyRead, 1, EIO, true},
                    CopyFailureCase{"LaterRead", FileOp::CopyRead, 3, EIO, true},
                    CopyFailureCase{"FirstWrite", FileOp::CopyWrite, 2, ENOSPC, true},
                    CopyFailureCase{"LaterWrite", FileOp::CopyWrite, 4, ENOSPC, true},
                    CopyFailureCase{"Flush", FileOp::CopyWrite, 7, EIO, true},
                    CopyFailureCase{"FirstWriteTemporaryName", FileOp::CopyWrite, 2, ENOSPC, false},
                    CopyFailureCase{"LaterWriteTemporaryName", FileOp::CopyWrite, 4, ENOSPC, false},
                    CopyFailureCase{"FlushTemporaryName", FileOp::CopyWrite, 7, EIO, false},
                    CopyFailureCase{"LaterReadTemporaryName", FileOp::CopyRead, 3, EIO, false}),
    [](const auto &info) { return std::string(info.param.name); });

// --- no temporary file survives a signal that ends the program -----------------------------------

class CopyKilled : public Contract, public testing::WithParamInterface<std::tuple<bool, int>>
{
};

// The copy runs in a child process, and this test looks at what the killed child left in this
// test's folders. On Linux the child is forked from this one; on Windows it is this program started
// afresh, with a tree of its own, so it is told this test's paths.
TEST_P(CopyKilled, LeavesNoTemporaryFile)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const bool unnamedFiles = std::get<0>(GetParam());
    const int signal = std::get<1>(GetParam());
    files.add({{"GAUGES/Big.GAU", std::string(300 * 1024 + 11, 'b')}});
    // A child started afresh runs these lines too, and must keep its parent's paths.
    const char *const given = std::getenv("DIALTRIM_TEST_COPY_TO");
    const bool parent = given == nullptr || *given == '\0';
    if (parent) {
        fixtures::setEnvironment("DIALTRIM_TEST_COPY_FROM", platform::toUtf8(files.windows("GAUGES/Big.GAU")));
        fixtures::setEnvironment("DIALTRIM_TEST_COPY_TO", platform::toUtf8(files.windows("Backup/Big.GAU")));
    }
    EXPECT_EXIT(
        {
            // Killed between two writes: the copy's file holds some of the bytes by then.
            int writes = 0;
            const ScopedFaultHook hook([&](FileOp op, std::u16string_view) {
                if (op == FileOp::CopyUnnamed && !unnamedFiles)
                    return EOPNOTSUPP;
                if (op == FileOp::CopyWrite && ++writes == 3)
                    std::raise(signal);
                return 0;
            });
            fileSystem().copyFile(platform::fromUtf8(std::getenv("DIALTRIM_TEST_COPY_FROM")),
                                  platform::fromUtf8(std::getenv("DIALTRIM_TEST_COPY_TO")));
            std::exit(0);
        },
        [](int status) { return status != 0; }, "");
    fixtures::setEnvironment("DIALTRIM_TEST_COPY_FROM", {});
    fixtures::setEnvironment("DIALTRIM_TEST_COPY_TO", {});
    EXPECT_TRUE(exists("GAUGES/Big.GAU"));
    EXPECT_EQ(namesIn("Backup"), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(UnnamedFiles, CopyKilled, testing::Combine(testing::Bool(), testing::Values(SIGTERM, SIGINT)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) ? "UnnamedFile" : "TemporaryName")
                                    + (std::get<1>(info.param) == SIGTERM ? "Terminated" : "Interrupted");
                         });

} // namespace
