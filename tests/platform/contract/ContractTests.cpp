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

// --- no copy replaces a file ----------------------------------------------------------------------

class CopyNeverReplaces : public Contract, public testing::WithParamInterface<std::string>
{
};

TEST_P(CopyNeverReplaces, ADestinationTakenInAnyLetterCaseIsAFailure)
{
    files.add({{"Backup/" + GetParam(), "an older backup"}});
    EXPECT_TRUE(fails([&] { fileSystem().copyFile(listed(), files.windows("Backup/Clock.GAU")); }));
    EXPECT_TRUE(fails([&] { fileSystem().copyFile(files.windows(kListed), files.windows("Backup/Clock.GAU")); }));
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

class CopyKilled : public Contract, public testing::WithParamInterface<bool>
{
};

// The copy runs in a child process, and this test looks at what the killed child left in this
// test's folders. On Linux the child is forked from this one; on Windows it is this program started
// afresh, with a tree of its own, so it is told this test's paths.
TEST_P(CopyKilled, LeavesNoTemporaryFile)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const bool unnamedFiles = GetParam();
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
                    std::raise(SIGTERM);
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

INSTANTIATE_TEST_SUITE_P(UnnamedFiles, CopyKilled, testing::Bool());

} // namespace
