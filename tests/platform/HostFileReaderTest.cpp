#include "platform/FaultSeam.h"
#include "platform/HostFileReader.h"
#include "platform/PlatformError.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::PlatformError;
using platform::readHostFileIfPresent;

namespace {

constexpr qint64 kLimit = 64;

struct ReadCase
{
    std::string name;
    // Lays out "file" in the tree (or makes it a FIFO, a link, a folder); may stage a fault.
    std::function<void(TempTree &, const QString &host)> make;
    std::optional<QByteArray> bytes; // what is read; nullopt: nothing there
    QString failure{};               // else the failure's message, "<file>" standing for the host path
    platform::FileOp faultOp = platform::FileOp::List;
    int fault = 0;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

void link(const QString &target, const QString &host)
{
    ASSERT_TRUE(QFile::link(target, host)) << target.toStdString();
}

const QByteArray kLimitBytes(kLimit, 'x');

const ReadCase kReadCases[] = {
    {"RegularFile", [](TempTree &t, const QString &) { t.writeFile(u"file"_s, "abc\n"); }, QByteArray("abc\n")},
    {"EmptyFile", [](TempTree &t, const QString &) { t.writeFile(u"file"_s, {}); }, QByteArray()},
    {"ExactlyTheLimit", [](TempTree &t, const QString &) { t.writeFile(u"file"_s, kLimitBytes); }, kLimitBytes},
    {"OneByteOverTheLimit", [](TempTree &t, const QString &) { t.writeFile(u"file"_s, kLimitBytes + 'y'); },
     std::nullopt, u"Cannot read <file>: File too large: it holds more than 64 bytes"_s},
    {"LinkToARegularFile",
     [](TempTree &t, const QString &host) {
         link(t.writeFile(u"target"_s, "linked"), host);
     },
     QByteArray("linked")},
    {"Missing", [](TempTree &, const QString &) {}, std::nullopt},
    {"PartOfThePathIsAFile", [](TempTree &t, const QString &) { t.writeFile(u"dir"_s, "x"); }, std::nullopt},
    {"DanglingLink", [](TempTree &t, const QString &host) { link(t.path(u"nowhere"_s), host); }, std::nullopt},
    // Opening a FIFO for reading would wait for a writer; reading it could never end.
    {"Fifo", [](TempTree &, const QString &host) { ASSERT_EQ(::mkfifo(QFile::encodeName(host).constData(), 0600), 0); },
     std::nullopt, u"Cannot open <file>: Not a regular file"_s},
    // A device says it holds nothing and never ends.
    {"LinkToDevZero", [](TempTree &, const QString &host) { link(u"/dev/zero"_s, host); }, std::nullopt,
     u"Cannot open <file>: Not a regular file"_s},
    // A regular file whose size says 0 and which holds more: the limit counts what arrives.
    {"LinkToAProcFileThatSaysItIsEmpty", [](TempTree &, const QString &host) { link(u"/proc/self/status"_s, host); },
     std::nullopt, u"Cannot read <file>: File too large: it holds more than 64 bytes"_s},
    {"Folder", [](TempTree &t, const QString &) { t.makeFolder(u"file"_s); }, std::nullopt,
     u"Cannot open <file>: Is a directory"_s},
    {"OpenDenied", [](TempTree &t, const QString &) { t.writeFile(u"file"_s, "abc"); }, std::nullopt,
     u"Cannot open <file>: Permission denied"_s, platform::FileOp::OpenText, EACCES},
    {"ReadFails", [](TempTree &t, const QString &) { t.writeFile(u"file"_s, "abc"); }, std::nullopt,
     u"Cannot read <file>: Input/output error"_s, platform::FileOp::ReadText, EIO},
};

class HostFileRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(HostFileRead, ReadsOnlyARegularFileWithinTheLimit)
{
    const ReadCase &c = GetParam();
    TempTree tree;
    const QString host = tree.path(c.name == "PartOfThePathIsAFile" ? u"dir/file"_s : u"file"_s);
    c.make(tree, host);
    QStringList asked;
    const platform::ScopedFaultHook hook([&](platform::FileOp op, const QString &path) {
        asked << path;
        return op == c.faultOp ? c.fault : 0;
    });
    try {
        const std::optional<QByteArray> bytes = readHostFileIfPresent(host, kLimit);
        EXPECT_TRUE(c.failure.isEmpty()) << "no failure";
        EXPECT_EQ(bytes, c.bytes);
    } catch (const PlatformError &error) {
        QString failure = c.failure;
        EXPECT_EQ(error.message(), failure.replace(u"<file>"_s, host));
    }
    // The fault seam is asked, naming the host path.
    EXPECT_FALSE(asked.isEmpty());
    for (const QString &path : std::as_const(asked))
        EXPECT_EQ(path, host);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostFileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return info.param.name; });

// A file bigger than one read, read piece by piece, comes back whole.
TEST(HostFileReader, FileOfManyPiecesComesWhole)
{
    TempTree tree;
    QByteArray content;
    for (int i = 0; content.size() < 300'000; ++i)
        content += QByteArray::number(i) + '\n';
    const QString host = tree.writeFile(u"file"_s, content);
    EXPECT_EQ(readHostFileIfPresent(host, content.size()), content);
    EXPECT_THROW((void)readHostFileIfPresent(host, content.size() - 1), PlatformError);
}

// A 2 GiB sparse file with a limit of 1 MiB: the read stops at the limit, with no more memory than
// the caller's buffer.
TEST(HostFileReader, SparseFileFarOverTheLimitStopsAtIt)
{
    TempTree tree;
    const QString host = tree.writeFile(u"file"_s, "start");
    ASSERT_EQ(::truncate(QFile::encodeName(host).constData(), qint64(2) << 30), 0);
    constexpr qint64 kMiB = 1 << 20;
    platform::HostFileReader reader(host, kMiB);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    try {
        for (;;) {
            const qsizetype got = reader.read(buffer.data(), buffer.size());
            ASSERT_GT(got, 0) << "ended early";
            total += got;
        }
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot read "_s + host + u": File too large: it holds more than 1 MiB"_s);
    }
    EXPECT_EQ(total, kMiB); // every read before the one that went past the limit
}

TEST(HostFileReader, MissingFileThrowsWhenItMustBeThere)
{
    TempTree tree;
    const QString host = tree.path(u"file"_s);
    try {
        platform::HostFileReader reader(host, kLimit);
        FAIL() << "no failure";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot open "_s + host + u": No such file or directory"_s);
    }
}

} // namespace
