/*
 * Checks TextFileReader, which splits bytes into UTF-16 lines. A CR, an LF or a CRLF each end a
 * line, and a UTF-8 byte order mark is dropped at the file start and at a line start. The whole
 * text decodes as UTF-8 only if every sequence is valid, else as Windows-1252. The same cases run
 * on bytes in memory (fromBytes) and on files opened with openText through a TestFileSystem. Files
 * over 3 MiB are streamed, and readLineBytes hands one line's pieces to a callback that decodes
 * them with decodeInto. Fault hooks and non-regular files make opening or reading fail, and the
 * error must name the Windows path.
 */
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/TextFileReader.h"

#include "TestFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using platform::PlatformError;
using platform::TextFileReader;
using namespace std::string_literals;

using Lines = std::vector<std::u16string>;

// Reads until atEnd; empty input gives no lines, and a terminator at the very end adds no empty
// line after it.
Lines allLines(TextFileReader &reader)
{
    Lines lines;
    while (!reader.atEnd())
        lines.push_back(reader.readLine());
    return lines;
}

struct LinesCase
{
    std::string name;
    std::string input;
    Lines lines;
    // What isUtf8 must report. One bad sequence anywhere makes every line decode as Windows-1252:
    // overlong, surrogate, above U+10FFFF, cut short, or cut by a line end. Bytes undefined in
    // Windows-1252 (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of the same value.
    bool utf8;
};

void PrintTo(const LinesCase &c, std::ostream *os)
{
    *os << c.name;
}

// The decoded text both the UTF-8 and the Windows-1252 spellings must give.
const std::u16string kDeja = u"D\u00E9j\u00E0";

// LF then CR ends two lines ("a\n\rb" gives a, empty, b), while CR then LF ends one. NULs and
// control bytes stay in the line. One mark is dropped at the file start and one at each line
// start, so three marks at the start leave one U+FEFF. A mark inside a line is kept, and one is
// still dropped when the rest of the text falls back to Windows-1252.
const LinesCase kLinesCases[] = {
    {"Empty", ""s, {}, true},
    {"NoTerminator", "gauge00=a, 1"s, {u"gauge00=a, 1"s}, true},
    {"CrLfEnd", "a\r\n"s, {u"a"s}, true},
    {"CrEnd", "a\r"s, {u"a"s}, true},
    {"LfEnd", "a\n"s, {u"a"s}, true},
    {"CrLfEmptyLineBetween", "a\r\n\r\nb"s, {u"a"s, u""s, u"b"s}, true},
    {"CrAlone", "a\rb\rc"s, {u"a"s, u"b"s, u"c"s}, true},
    {"LfAlone", "a\nb\nc\n"s, {u"a"s, u"b"s, u"c"s}, true},
    {"Mixed", "a\rb\nc\r\nd"s, {u"a"s, u"b"s, u"c"s, u"d"s}, true},
    {"LfCrIsTwoEnds", "a\n\rb"s, {u"a"s, u""s, u"b"s}, true},
    {"OnlyTerminators", "\r\r\n\n"s, {u""s, u""s, u""s}, true},
    {"CrCrLf", "a\r\r\nb"s, {u"a"s, u""s, u"b"s}, true},
    {"Nuls", "a\0b\r\n\0\0"s, {u"a\0b"s, u"\0\0"s}, true},
    {"ControlBytes", "\x01\x1A\x7F\tx"s, {u"\x01\x1A\x7F\tx"s}, true},
    {"Bom", "\xEF\xBB\xBFgauge00=x\r\n"s, {u"gauge00=x"s}, true},
    {"BomOnly", "\xEF\xBB\xBF"s, {}, true},
    {"BomThenWindows1252", "\xEF\xBB\xBF" "D\xE9j\xE0"s, {kDeja}, false},
    {"BomAtLineStartSkipped", "a\n\xEF\xBB\xBF" "b"s, {u"a"s, u"b"s}, true},
    {"BomInsideLineKept", "a\xEF\xBB\xBF" "b"s, {u"a\uFEFFb"s}, true},
    {"ThirdBomAtFileStartKept", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" "a"s, {u"\uFEFFa"s}, true},
    {"SecondBomAtLineStartKept", "a\n\xEF\xBB\xBF\xEF\xBB\xBF"s, {u"a"s, u"\uFEFF"s}, true},
    {"Utf8", "D\xC3\xA9j\xC3\xA0\r\n"s, {kDeja}, true},
    {"Utf8FourBytes", "\xF0\x9F\x9B\xA9"s, {u"\U0001F6E9"s}, true},
    {"Windows1252", "D\xE9j\xE0\r\n"s, {kDeja}, false},
    {"Windows1252High", "\x80\x8A\x9F\xA0\xFF"s, {u"\u20AC\u0160\u0178\u00A0\u00FF"s}, false},
    {"Windows1252Undefined", "\x81\x8D\x8F\x90\x9D"s, {u"\u0081\u008D\u008F\u0090\u009D"s},
     false},
    {"OneBadByteMakesWholeFile1252", "D\xC3\xA9j\xC3\xA0\r\nD\xE9j\xE0"s,
     {u"D\u00C3\u00A9j\u00C3\u00A0"s, kDeja}, false},
    {"OverlongIsNotUtf8", "\xC0\xAF"s, {u"\u00C0\u00AF"s}, false},
    {"SurrogateIsNotUtf8", "\xED\xA0\x80"s, {u"\u00ED\u00A0\u20AC"s}, false},
    {"AboveUnicodeIsNotUtf8", "\xF4\x90\x80\x80"s, {u"\u00F4\u0090\u20AC\u20AC"s}, false},
    {"CutSequenceIsNotUtf8", "ab\xE2\x82"s, {u"ab\u00E2\u201A"s}, false},
    {"CutSequenceBeforeLineEnd", "\xC3\r\n\xA9"s, {u"\u00C3"s, u"\u00A9"s}, false},
};
// The files are read through the platform's file system, as the programs read them.
class TextFileTest : public ::testing::Test
{
protected:
    // A file on drive C: with the given bytes, and the reader of it.
    TextFileReader fileWith(const std::string &relative, const std::string &content)
    {
        files.add({{relative, content}});
        // The Windows path is opened as the program would open it, not the host path.
        return files.fs().openText(files.windows(relative));
    }

    // Declared before panelPath, whose initializer calls files.windows.
    TestFileSystem files;
    // The panel file the failure tests open, as the program names it.
    const std::u16string panelPath = files.windows("FS98/AIRCRAFT/Cessna/panel.cfg");
};

class TextFileReaderLines : public TextFileTest, public ::testing::WithParamInterface<LinesCase>
{
};

TEST_P(TextFileReaderLines, FromBytes)
{
    TextFileReader reader = TextFileReader::fromBytes(GetParam().input);
    EXPECT_EQ(reader.isUtf8(), GetParam().utf8);
    EXPECT_EQ(allLines(reader), GetParam().lines);
    // The empty string after the end is the same as an empty line's, so callers must test atEnd to
    // tell them apart.
    EXPECT_EQ(reader.readLine(), u""); // reading past the end stays harmless
}

TEST_P(TextFileReaderLines, FromFile)
{
    // isUtf8 is left to FromBytes; this checks only that a file gives the same lines.
    TextFileReader reader = fileWith("FS98/AIRCRAFT/panel.cfg", GetParam().input);
    EXPECT_EQ(allLines(reader), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFileReaderLines, ::testing::ValuesIn(kLinesCases),
                         [](const auto &info) { return info.param.name; });

TEST(TextFileReader, SingleHugeLineIsReadWhole)
{
    std::string big(50 * 1024 * 1024, 'x');
    // Windows-1252 0xE9 is U+00E9, so first[17] holds 0xE9 after decoding.
    big[17] = '\xE9'; // not UTF-8: the Windows-1252 path is the one that decodes byte by byte
    big.append("\r\nlast");
    TextFileReader reader = TextFileReader::fromBytes(std::move(big));
    ASSERT_FALSE(reader.atEnd());
    const std::u16string first = reader.readLine();
    EXPECT_EQ(first.size(), 50u * 1024 * 1024);
    EXPECT_EQ(first[17], char16_t(0xE9));
    EXPECT_EQ(reader.readLine(), u"last");
    EXPECT_TRUE(reader.atEnd());
}

TEST_F(TextFileTest, ManyLinesFromFile)
{
    std::string content;
    // Index modulo 3 cycles CR, LF, CRLF; the last line, 99999, ends with a CR, which adds no
    // empty line.
    for (int i = 0; i < 100000; ++i)
        content += "gauge" + std::to_string(i) + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\n" : "\r\n");
    TextFileReader reader = fileWith("panel.cfg", content);
    const Lines lines = allLines(reader);
    ASSERT_EQ(lines.size(), 100000u);
    EXPECT_EQ(lines.back(), u"gauge99999");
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

class TextFileReaderStream : public TextFileTest, public ::testing::WithParamInterface<StreamCase>
{
};

TEST_P(TextFileReaderStream, GivesTheLinesOfTheBytesInMemory)
{
    std::string content;
    // The fourth terminator puts a mark at the next line's start, which must be dropped even when
    // it falls on a read edge.
    const char *const terminators[] = {"\r\n", "\n", "\r", "\r\n\xEF\xBB\xBF"};
    for (int i = 0; content.size() < 3 * 1024 * 1024; ++i) {
        // Two- and four-byte characters and a padding of 0 to 36 x's shift where each read edge
        // falls within a line.
        content += "gauge" + std::to_string(i) + "=D\xC3\xA9j\xC3\xA0 \xF0\x9F\x9B\xA9" + std::string(std::size_t(i % 37), 'x')
                   + ",1" + terminators[i % 4];
    }
    // 0xE9 followed by ASCII is invalid UTF-8, so the whole file, already partly read, must decode
    // as Windows-1252.
    if (GetParam().strayByteAtTheEnd)
        content.insert(content.size() - 10, 1, '\xE9');
    TextFileReader streamed = fileWith("panel.cfg", content);
    TextFileReader inMemory = TextFileReader::fromBytes(content);
    EXPECT_EQ(streamed.isUtf8(), !GetParam().strayByteAtTheEnd);
    EXPECT_EQ(inMemory.isUtf8(), !GetParam().strayByteAtTheEnd);
    const Lines lines = allLines(streamed);
    EXPECT_EQ(lines, allLines(inMemory));
    EXPECT_GT(lines.size(), 50000u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFileReaderStream,
                         ::testing::Values(StreamCase{"Utf8", false}, StreamCase{"Windows1252", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Pieces of one line come in order, and once the reader is told to stop, the rest of the line is
// passed over.
TEST_F(TextFileTest, LineInPiecesAndSkippedRest)
{
    // A line over 3 MiB long, so readLineBytes must deliver it in more than one piece.
    TextFileReader reader = fileWith("panel.cfg", "head" + std::string(3 * 1024 * 1024, 'y') + "\r\nnext\n");
    std::u16string first;
    int pieces = 0;
    reader.readLineBytes([&](std::string_view piece) {
        reader.decodeInto(piece, first);
        ++pieces;
        // Returning false once ten characters are held stops the line after its first piece; the
        // rest up to the CRLF is skipped, so the next readLine gives "next".
        return first.size() < 10;
    });
    EXPECT_TRUE(first.starts_with(u"heady"));
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(reader.readLine(), u"next");
    EXPECT_TRUE(reader.atEnd());
}

// Every piece ends with a whole character, wherever the reads fall in a long UTF-8 line.
TEST_F(TextFileTest, PiecesOfALongLineEndWithWholeCharacters)
{
    std::string line;
    // Each 10-byte repeat holds characters of one, two, three and four bytes, so read edges fall
    // inside each length.
    while (line.size() < 3 * 1024 * 1024)
        line += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9B\xA9";
    TextFileReader reader = fileWith("panel.cfg", line + "\nnext");
    std::u16string whole;
    int pieces = 0;
    reader.readLineBytes([&](std::string_view piece) {
        // A piece gives back its own bytes through fromUtf8 and toUtf8; this is how the test
        // checks that no character was cut at its end.
        EXPECT_EQ(platform::toUtf8(platform::fromUtf8(piece)), piece) << "piece " << pieces;
        reader.decodeInto(piece, whole);
        ++pieces;
        return true;
    });
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(whole, platform::fromUtf8(line));
    EXPECT_EQ(reader.readLine(), u"next");
}

TEST(TextFileReader, DecodeTextChoosesPerText)
{
    EXPECT_EQ(platform::decodeText("D\xC3\xA9j\xC3\xA0"s), kDeja);
    EXPECT_EQ(platform::decodeText("D\xE9j\xE0"s), kDeja);
    // A leading mark is dropped here too, and empty input gives empty text.
    EXPECT_EQ(platform::decodeText("\xEF\xBB\xBFx"s), u"x");
    EXPECT_EQ(platform::decodeText(std::string()), u"");
}

// --- failures ----------------------------------------------------------------------------------

const std::string kPanel = "FS98/AIRCRAFT/Cessna/panel.cfg";

struct FailureCase
{
    std::string name;
    platform::FileOp failingOp;
    int error;
    std::u16string operation;
    std::u16string reason;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

const FailureCase kFailureCases[] = {
    {"OpenDenied", platform::FileOp::OpenText, EACCES, u"open", u"Permission denied"},
    {"ReadFails", platform::FileOp::ReadText, EIO, u"read", u"Input/output error"},
};

class TextFileReaderFailure : public TextFileTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(TextFileReaderFailure, ThrowsNamingTheWindowsPath)
{
    files.add({{kPanel, "gauge00=a,1\r\n"}});
    std::vector<std::u16string> asked;
    // Records every path the seam is asked about and fails only the chosen operation with its
    // errno.
    const platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view path) {
        asked.emplace_back(path);
        return op == GetParam().failingOp ? GetParam().error : 0;
    });
    try {
        TextFileReader reader = files.fs().openText(panelPath);
        FAIL() << "no failure";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.operation(), GetParam().operation);
        EXPECT_EQ(error.windowsPath(), panelPath);
        EXPECT_EQ(error.reason(), GetParam().reason);
    }
    EXPECT_FALSE(asked.empty());
    // The seam is given the Windows path, never the host path.
    EXPECT_TRUE(std::all_of(asked.cbegin(), asked.cend(), [this](const std::u16string &p) { return p == panelPath; }));
}

INSTANTIATE_TEST_SUITE_P(Seam, TextFileReaderFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto &info) { return info.param.name; });

// The open fails whatever the disk holds in place of a readable file; nothing blocks.
class TextFileReaderBadFile : public TextFileTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(TextFileReaderBadFile, OpenFails)
{
    // A trailing slash makes a folder; the "Missing" case is this folder with no panel file in it.
    files.add({{"FS98/AIRCRAFT/Cessna/", {}}});
    const std::string host = files.host(kPanel);
    const std::string kind = GetParam();
    if (kind == "Folder") {
        files.add({{kPanel + "/", {}}});
#ifndef _WIN32
    } else if (kind == "Pipe") {
        // Opening a FIFO for reading would wait for a writer; the reader must refuse it without
        // blocking.
        ASSERT_EQ(::mkfifo(host.c_str(), 0600), 0);
    } else if (kind == "Device") {
        // Reading /dev/zero would never end.
        ASSERT_EQ(::symlink("/dev/zero", host.c_str()), 0);
#endif
    }
    try {
        TextFileReader reader = files.fs().openText(panelPath);
        FAIL() << "no failure";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.operation(), u"open");
        // Only the prefix is checked; the system's reason differs between kinds.
        EXPECT_TRUE(error.message().starts_with(u"Cannot open " + panelPath + u": ")) << error.what();
        EXPECT_FALSE(error.reason().empty());
    }
}

const std::string kBadFiles[] = {
    "Missing", "Folder",
#ifndef _WIN32
    "Pipe", "Device",
#endif
};

INSTANTIATE_TEST_SUITE_P(Kinds, TextFileReaderBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto &info) { return info.param; });

TEST_F(TextFileTest, MissingFileGivesSystemReason)
{
    try {
        TextFileReader reader = files.fs().openText(files.windows("nothing.cfg"));
        FAIL() << "no failure";
    } catch (const PlatformError &error) {
        // The reason is the system's text for ENOENT, after the Windows path.
        EXPECT_EQ(error.message(), u"Cannot open " + files.windows("nothing.cfg") + u": No such file or directory");
    }
}

TEST_F(TextFileTest, SeamCanRemoveTheFileBeforeItOpens)
{
    files.add({{kPanel, "x"}});
    // Deletes the file just as it is about to be opened, so the open fails though the file existed
    // when the path was resolved.
    const platform::ScopedFaultHook hook([&](platform::FileOp op, std::u16string_view) {
        if (op == platform::FileOp::OpenText)
            std::remove(files.host(kPanel).c_str());
        return 0;
    });
    EXPECT_THROW((void)files.fs().openText(panelPath), PlatformError);
}

} // namespace
