#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/HostFileReader.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::PlatformError;
using platform::wine::HostFileReader;
using platform::wine::readHostFileIfPresent;

constexpr std::uint64_t kLimit = 64;

struct ReadCase
{
    std::string name;
    // Lays out "file" in the tree (or makes it a FIFO, a link, a folder) at `host`.
    std::function<void(TempTree &, const std::string &host)> make;
    std::optional<std::string> bytes; // what is read; nullopt: nothing there
    std::string failure{};            // else the failure's message, "<file>" standing for the host path
    platform::FileOp faultOp = platform::FileOp::List;
    int fault = 0;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

void link(const std::string &target, const std::string &host)
{
    ASSERT_EQ(::symlink(target.c_str(), host.c_str()), 0) << target;
}

std::string replacedAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const std::string kLimitBytes(kLimit, 'x');

const ReadCase kReadCases[] = {
    {"RegularFile", [](TempTree &t, const std::string &) { t.writeFile("file", "abc\n"); }, "abc\n"},
    {"EmptyFile", [](TempTree &t, const std::string &) { t.writeFile("file", {}); }, ""},
    {"ExactlyTheLimit", [](TempTree &t, const std::string &) { t.writeFile("file", kLimitBytes); }, kLimitBytes},
    {"OneByteOverTheLimit", [](TempTree &t, const std::string &) { t.writeFile("file", kLimitBytes + 'y'); },
     std::nullopt, "Cannot read <file>: File too large: it holds more than 64 bytes"},
    {"LinkToARegularFile", [](TempTree &t, const std::string &host) { link(t.writeFile("target", "linked"), host); },
     "linked"},
    {"Missing", [](TempTree &, const std::string &) {}, std::nullopt},
    {"PartOfThePathIsAFile", [](TempTree &t, const std::string &) { t.writeFile("dir", "x"); }, std::nullopt},
    {"DanglingLink", [](TempTree &t, const std::string &host) { link(t.path("nowhere"), host); }, std::nullopt},
    // Opening a FIFO for reading would wait for a writer; reading it could never end.
    {"Fifo", [](TempTree &, const std::string &host) { ASSERT_EQ(::mkfifo(host.c_str(), 0600), 0); }, std::nullopt,
     "Cannot open <file>: Not a regular file"},
    // A device says it holds nothing and never ends.
    {"LinkToDevZero", [](TempTree &, const std::string &host) { link("/dev/zero", host); }, std::nullopt,
     "Cannot open <file>: Not a regular file"},
    // A regular file whose size says 0 and which holds more: the limit counts what arrives.
    {"LinkToAProcFileThatSaysItIsEmpty", [](TempTree &, const std::string &host) { link("/proc/self/status", host); },
     std::nullopt, "Cannot read <file>: File too large: it holds more than 64 bytes"},
    {"Folder", [](TempTree &t, const std::string &) { t.makeFolder("file"); }, std::nullopt,
     "Cannot open <file>: Is a directory"},
    {"OpenDenied", [](TempTree &t, const std::string &) { t.writeFile("file", "abc"); }, std::nullopt,
     "Cannot open <file>: Permission denied", platform::FileOp::OpenText, EACCES},
    {"ReadFails", [](TempTree &t, const std::string &) { t.writeFile("file", "abc"); }, std::nullopt,
     "Cannot read <file>: Input/output error", platform::FileOp::ReadText, EIO},
};

class HostFileRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(HostFileRead, ReadsOnlyARegularFileWithinTheLimit)
{
    const ReadCase &c = GetParam();
    TempTree tree;
    const std::string host = tree.path(c.name == "PartOfThePathIsAFile" ? "dir/file" : "file");
    c.make(tree, host);
    std::vector<std::u16string> asked;
    const platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view path) {
        asked.emplace_back(path);
        return op == c.faultOp ? c.fault : 0;
    });
    try {
        const std::optional<std::string> bytes = readHostFileIfPresent(host, kLimit);
        EXPECT_TRUE(c.failure.empty()) << "no failure";
        EXPECT_EQ(bytes, c.bytes);
    } catch (const PlatformError &error) {
        EXPECT_EQ(platform::toUtf8(error.message()), replacedAll(c.failure, "<file>", host));
    }
    // The fault seam is asked, naming the host path.
    EXPECT_FALSE(asked.empty());
    for (const std::u16string &path : asked)
        EXPECT_EQ(platform::toUtf8(path), host);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostFileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return info.param.name; });

// A file bigger than one read, read piece by piece, comes back whole.
TEST(HostFileReader, FileOfManyPiecesComesWhole)
{
    TempTree tree;
    std::string content;
    for (int i = 0; content.size() < 300'000; ++i)
        content += std::to_string(i) + '\n';
    const std::string host = tree.writeFile("file", content);
    EXPECT_EQ(readHostFileIfPresent(host, content.size()), content);
    EXPECT_THROW((void)readHostFileIfPresent(host, content.size() - 1), PlatformError);
}

// A 2 GiB sparse file with a limit of 1 MiB: the read stops at the limit, with no more memory than
// the caller's buffer.
TEST(HostFileReader, SparseFileFarOverTheLimitStopsAtIt)
{
    TempTree tree;
    const std::string host = tree.writeFile("file", "start");
    ASSERT_EQ(::truncate(host.c_str(), off_t(2) << 30), 0);
    constexpr std::uint64_t kMiB = 1 << 20;
    HostFileReader reader(host, kMiB);
    std::string buffer(64 * 1024, '\0');
    std::uint64_t total = 0;
    try {
        for (;;) {
            const std::size_t got = reader.read(buffer.data(), buffer.size());
            ASSERT_GT(got, 0u) << "ended early";
            total += got;
        }
    } catch (const PlatformError &error) {
        EXPECT_EQ(platform::toUtf8(error.message()), "Cannot read " + host + ": File too large: it holds more than 1 MiB");
    }
    EXPECT_EQ(total, kMiB); // every read before the one that went past the limit
}

TEST(HostFileReader, MissingFileThrowsWhenItMustBeThere)
{
    TempTree tree;
    const std::string host = tree.path("file");
    try {
        HostFileReader reader(host, kLimit);
        FAIL() << "no failure";
    } catch (const PlatformError &error) {
        EXPECT_EQ(platform::toUtf8(error.message()), "Cannot open " + host + ": No such file or directory");
    }
}

} // namespace
