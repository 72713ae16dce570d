#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/TextFileReader.h"

#include "TempTree.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iomanip>
#include <ostream>
#include <string>

#include <sys/stat.h>

QT_BEGIN_NAMESPACE
// Readable failures: control and non-ASCII characters as \uXXXX.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"';
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            *os << static_cast<char>(c.unicode());
        else
            *os << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<unsigned>(c.unicode()) << std::dec;
    }
    *os << '"';
}
QT_END_NAMESPACE

namespace {

using platform::PlatformError;
using platform::TextFileReader;
using namespace std::string_literals;
using namespace Qt::Literals::StringLiterals;

QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QStringList allLines(TextFileReader &reader)
{
    QStringList lines;
    while (!reader.atEnd())
        lines << reader.readLine();
    return lines;
}

struct LinesCase
{
    std::string name;
    QByteArray input;
    QStringList lines;
    bool utf8;
};

void PrintTo(const LinesCase &c, std::ostream *os)
{
    *os << c.name;
}

const QString kDeja = u"D\u00E9j\u00E0"_s;

const LinesCase kLinesCases[] = {
    {"Empty", bytes(""s), {}, true},
    {"NoTerminator", bytes("gauge00=a, 1"s), {u"gauge00=a, 1"_s}, true},
    {"CrLfEnd", bytes("a\r\n"s), {u"a"_s}, true},
    {"CrEnd", bytes("a\r"s), {u"a"_s}, true},
    {"LfEnd", bytes("a\n"s), {u"a"_s}, true},
    {"CrLfEmptyLineBetween", bytes("a\r\n\r\nb"s), {u"a"_s, QString(), u"b"_s}, true},
    {"CrAlone", bytes("a\rb\rc"s), {u"a"_s, u"b"_s, u"c"_s}, true},
    {"LfAlone", bytes("a\nb\nc\n"s), {u"a"_s, u"b"_s, u"c"_s}, true},
    {"Mixed", bytes("a\rb\nc\r\nd"s), {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, true},
    {"LfCrIsTwoEnds", bytes("a\n\rb"s), {u"a"_s, QString(), u"b"_s}, true},
    {"OnlyTerminators", bytes("\r\r\n\n"s), {QString(), QString(), QString()}, true},
    {"CrCrLf", bytes("a\r\r\nb"s), {u"a"_s, QString(), u"b"_s}, true},
    {"Nuls", bytes("a\0b\r\n\0\0"s), {QString(u"a\0b"_s), QString(u"\0\0"_s)}, true},
    {"ControlBytes", bytes("\x01\x1A\x7F\tx"s), {QString(u"\x01\x1A\x7F\tx"_s)}, true},
    {"Bom", bytes("\xEF\xBB\xBFgauge00=x\r\n"s), {u"gauge00=x"_s}, true},
    {"BomOnly", bytes("\xEF\xBB\xBF"s), {}, true},
    {"BomThenWindows1252", bytes("\xEF\xBB\xBF" "D\xE9j\xE0"s), {kDeja}, false},
    {"BomAtLineStartSkipped", bytes("a\n\xEF\xBB\xBF" "b"s), {u"a"_s, u"b"_s}, true},
    {"BomInsideLineKept", bytes("a\xEF\xBB\xBF" "b"s), {u"a\uFEFFb"_s}, true},
    {"ThirdBomAtFileStartKept", bytes("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" "a"s), {u"\uFEFFa"_s}, true},
    {"SecondBomAtLineStartKept", bytes("a\n\xEF\xBB\xBF\xEF\xBB\xBF"s), {u"a"_s, u"\uFEFF"_s}, true},
    {"Utf8", bytes("D\xC3\xA9j\xC3\xA0\r\n"s), {kDeja}, true},
    {"Utf8FourBytes", bytes("\xF0\x9F\x9B\xA9"s), {u"\U0001F6E9"_s}, true},
    {"Windows1252", bytes("D\xE9j\xE0\r\n"s), {kDeja}, false},
    {"Windows1252High", bytes("\x80\x8A\x9F\xA0\xFF"s), {u"\u20AC\u0160\u0178\u00A0\u00FF"_s}, false},
    {"Windows1252Undefined", bytes("\x81\x8D\x8F\x90\x9D"s), {u"\u0081\u008D\u008F\u0090\u009D"_s},
     false},
    {"OneBadByteMakesWholeFile1252", bytes("D\xC3\xA9j\xC3\xA0\r\nD\xE9j\xE0"s),
     {u"D\u00C3\u00A9j\u00C3\u00A0"_s, kDeja}, false},
    {"OverlongIsNotUtf8", bytes("\xC0\xAF"s), {u"\u00C0\u00AF"_s}, false},
    {"SurrogateIsNotUtf8", bytes("\xED\xA0\x80"s), {u"\u00ED\u00A0\u20AC"_s}, false},
    {"AboveUnicodeIsNotUtf8", bytes("\xF4\x90\x80\x80"s), {u"\u00F4\u0090\u20AC\u20AC"_s}, false},
    {"CutSequenceIsNotUtf8", bytes("ab\xE2\x82"s), {u"ab\u00E2\u201A"_s}, false},
    {"CutSequenceBeforeLineEnd", bytes("\xC3\r\n\xA9"s), {u"\u00C3"_s, u"\u00A9"_s}, false},
};

class TextFileReaderLines : public ::testing::TestWithParam<LinesCase>
{
};

TEST_P(TextFileReaderLines, FromBytes)
{
    TextFileReader reader = TextFileReader::fromBytes(GetParam().input);
    EXPECT_EQ(reader.isUtf8(), GetParam().utf8);
    EXPECT_EQ(allLines(reader), GetParam().lines);
    EXPECT_EQ(reader.readLine(), QString()); // reading past the end stays harmless
}

TEST_P(TextFileReaderLines, FromFile)
{
    TempTree tree;
    const QString host = tree.writeFile(u"panel.cfg"_s, GetParam().input);
    TextFileReader reader(host, u"C:\\FS98\\AIRCRAFT\\panel.cfg"_s);
    EXPECT_EQ(allLines(reader), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFileReaderLines, ::testing::ValuesIn(kLinesCases),
                         [](const auto &info) { return info.param.name; });

TEST(TextFileReader, SingleHugeLineIsReadWhole)
{
    QByteArray big(50 * 1024 * 1024, 'x');
    big[17] = '\xE9'; // not UTF-8: the Windows-1252 path is the one that decodes byte by byte
    big.append("\r\nlast");
    TextFileReader reader = TextFileReader::fromBytes(std::move(big));
    ASSERT_FALSE(reader.atEnd());
    const QString first = reader.readLine();
    EXPECT_EQ(first.size(), 50 * 1024 * 1024);
    EXPECT_EQ(first[17], QChar(0xE9));
    EXPECT_EQ(reader.readLine(), u"last"_s);
    EXPECT_TRUE(reader.atEnd());
}

TEST(TextFileReader, ManyLinesFromFile)
{
    QByteArray content;
    for (int i = 0; i < 100000; ++i)
        content += "gauge" + QByteArray::number(i) + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\n" : "\r\n");
    TempTree tree;
    TextFileReader reader(tree.writeFile(u"panel.cfg"_s, content), u"C:\\panel.cfg"_s);
    const QStringList lines = allLines(reader);
    ASSERT_EQ(lines.size(), 100000);
    EXPECT_EQ(lines.last(), u"gauge99999"_s);
}

// A file too big to be read whole is streamed: its lines, whatever falls on the edges of what is
// read at once (a character's bytes, CR and LF, a mark at a line start), are those of the same bytes
// in memory. The last one has a stray byte near its end, which only the whole first pass can see.
struct StreamCase
{
    const char *name;
    bool strayByteAtTheEnd;
};

void PrintTo(const StreamCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextFileReaderStream : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(TextFileReaderStream, GivesTheLinesOfTheBytesInMemory)
{
    QByteArray content;
    const char *const terminators[] = {"\r\n", "\n", "\r", "\r\n\xEF\xBB\xBF"};
    for (int i = 0; content.size() < 3 * 1024 * 1024; ++i) {
        content += "gauge" + QByteArray::number(i) + "=D\xC3\xA9j\xC3\xA0 \xF0\x9F\x9B\xA9" + QByteArray(i % 37, 'x')
                   + ",1" + terminators[i % 4];
    }
    if (GetParam().strayByteAtTheEnd)
        content.insert(content.size() - 10, '\xE9');
    TempTree tree;
    TextFileReader streamed(tree.writeFile(u"panel.cfg"_s, content), u"C:\\panel.cfg"_s);
    TextFileReader inMemory = TextFileReader::fromBytes(content);
    EXPECT_EQ(streamed.isUtf8(), !GetParam().strayByteAtTheEnd);
    EXPECT_EQ(inMemory.isUtf8(), !GetParam().strayByteAtTheEnd);
    const QStringList lines = allLines(streamed);
    EXPECT_EQ(lines, allLines(inMemory));
    EXPECT_GT(lines.size(), 50000);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFileReaderStream,
                         ::testing::Values(StreamCase{"Utf8", false}, StreamCase{"Windows1252", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Pieces of one line come in order, and once the reader is told to stop, the rest of the line is
// passed over.
TEST(TextFileReader, LineInPiecesAndSkippedRest)
{
    QByteArray content = "head" + QByteArray(3 * 1024 * 1024, 'y') + "\r\nnext\n";
    TempTree tree;
    TextFileReader reader(tree.writeFile(u"panel.cfg"_s, content), u"C:\\panel.cfg"_s);
    QString first;
    int pieces = 0;
    reader.readLine([&](QStringView piece) {
        first += piece;
        ++pieces;
        return first.size() < 10;
    });
    EXPECT_TRUE(first.startsWith(u"heady"_s));
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(reader.readLine(), u"next"_s);
    EXPECT_TRUE(reader.atEnd());
}

TEST(TextFileReader, DecodeTextChoosesPerText)
{
    EXPECT_EQ(platform::decodeText(bytes("D\xC3\xA9j\xC3\xA0"s)), kDeja);
    EXPECT_EQ(platform::decodeText(bytes("D\xE9j\xE0"s)), kDeja);
    EXPECT_EQ(platform::decodeText(bytes("\xEF\xBB\xBFx"s)), u"x"_s);
    EXPECT_EQ(platform::decodeText(QByteArray()), QString());
}

// --- failures ----------------------------------------------------------------------------------

const QString kWindowsPath = u"C:\\FS98\\AIRCRAFT\\Cessna\\panel.cfg"_s;

struct FailureCase
{
    std::string name;
    platform::FileOp failingOp;
    int error;
    QString operation;
    QString reason;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

const FailureCase kFailureCases[] = {
    {"OpenDenied", platform::FileOp::OpenText, EACCES, u"open"_s, u"Permission denied"_s},
    {"ReadFails", platform::FileOp::ReadText, EIO, u"read"_s, u"Input/output error"_s},
};

class TextFileReaderFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(TextFileReaderFailure, ThrowsNamingTheWindowsPath)
{
    TempTree tree;
    const QString host = tree.writeFile(u"panel.cfg"_s, "gauge00=a,1\r\n");
    QStringList asked;
    const platform::ScopedFaultHook hook([&](platform::FileOp op, const QString &path) {
        asked << path;
        return op == GetParam().failingOp ? GetParam().error : 0;
    });
    try {
        TextFileReader reader(host, kWindowsPath);
        FAIL() << "no failure";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.operation(), GetParam().operation);
        EXPECT_EQ(error.windowsPath(), kWindowsPath);
        EXPECT_EQ(error.reason(), GetParam().reason);
    }
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_TRUE(std::all_of(asked.cbegin(), asked.cend(), [](const QString &p) { return p == kWindowsPath; }));
}

INSTANTIATE_TEST_SUITE_P(Seam, TextFileReaderFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto &info) { return info.param.name; });

// The open fails whatever the host holds in place of a readable file; nothing blocks.
class TextFileReaderBadHostFile : public ::testing::TestWithParam<std::string>
{
};

TEST_P(TextFileReaderBadHostFile, OpenFails)
{
    TempTree tree;
    QString host = tree.path(u"panel.cfg"_s);
    const std::string kind = GetParam();
    if (kind == "Folder")
        tree.makeFolder(u"panel.cfg"_s);
    else if (kind == "Pipe")
        ASSERT_EQ(::mkfifo(QFile::encodeName(host).constData(), 0600), 0);
    else if (kind == "Device")
        host = u"/dev/zero"_s;
    try {
        TextFileReader reader(host, kWindowsPath);
        FAIL() << "no failure";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.operation(), u"open"_s);
        EXPECT_TRUE(error.message().startsWith(u"Cannot open "_s + kWindowsPath + u": "_s)) << error.what();
        EXPECT_FALSE(error.reason().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextFileReaderBadHostFile, ::testing::Values("Missing", "Folder", "Pipe", "Device"),
                         [](const auto &info) { return info.param; });

TEST(TextFileReader, MissingFileGivesSystemReason)
{
    TempTree tree;
    try {
        TextFileReader reader(tree.path(u"nothing.cfg"_s), kWindowsPath);
        FAIL() << "no failure";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.message(), u"Cannot open "_s + kWindowsPath + u": No such file or directory"_s);
    }
}

TEST(TextFileReader, SeamCanRemoveTheFileBeforeItOpens)
{
    TempTree tree;
    const QString host = tree.writeFile(u"panel.cfg"_s, "x");
    const platform::ScopedFaultHook hook([&](platform::FileOp op, const QString &) {
        if (op == platform::FileOp::OpenText)
            QFile::remove(host);
        return 0;
    });
    EXPECT_THROW(TextFileReader(host, kWindowsPath), PlatformError);
}

} // namespace
