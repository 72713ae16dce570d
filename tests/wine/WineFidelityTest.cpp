// The platform layer and the panel scan against Wine itself: the same folder trees, inside a real
// Wine prefix, listed and walked once by Wine's cmd and once by Dialtrim.
//
// Making a prefix takes Wine half a minute, so a test run shares one. CTest runs this program with
// --make-prefix <record> before the tests (prefix, trees and Wine's answers, written down in the
// prefix) and with --remove-prefix <record> after them; the tests get --wine-prefix-record=<record>.
// Run by hand without that argument, the program makes a prefix of its own and removes it at the end.
// With --lay-out-trees <folder> it only lays both trees out in that folder (scripts/cross-check).

#include "analysis/GaugeList.h"
#include "analysis/PanelScan.h"
#include "analysis/SilentProgress.h"

#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char **environ;

namespace {

using Names = std::vector<std::u16string>;

// ----------------------------------------------------------------------------------------------
// The trees. Paths are relative to a folder of drive C:, '/' between names, bytes as on disk.

enum class Kind { File, Folder, Link, Fifo };

struct HostEntry
{
    const char *id = nullptr;   // the row's test name; scaffolding that is no row has none
    std::string path;
    Kind kind = Kind::File;
    std::string target = {};    // of a link, relative to the link's folder
    std::string dosAttrib = {}; // the text Wine keeps in user.DOSATTRIB ("0x2")
    bool readOnly = false;
    std::u16string windows = {}; // the name Wine lists (gauges), the path below AIRCRAFT\ (panels)
    const char *what = "";
    // Where Dialtrim differs from Wine on purpose: a gauge Wine lists only through its 8.3 short
    // name, or a panel file Wine does not open but Dialtrim reads too.
    bool deliberate = false;
};

// C:\listing\: GAUGES\ with one gauge file per class of name, listed with "*.GAU" and filter 0.
const std::vector<HostEntry> kGaugeTree = {
    {.id = "Plain", .path = "GAUGES/Plain.GAU", .windows = u"Plain.GAU", .what = "plain name"},
    {.id = "LowerCaseExtension", .path = "GAUGES/Lower.gau", .windows = u"Lower.gau",
     .what = "lower-case extension"},
    {.id = "Colon", .path = "GAUGES/Cessna: 172.GAU", .windows = u"Cessna: 172.GAU", .what = "':' in the name"},
    {.id = "ByteFC", .path = "GAUGES/D\xFC" "sseldorf.GAU", .windows = u"D\uFFFDsseldorf.GAU",
     .what = "byte 0xFC, not UTF-8"},
    {.id = "ByteFDSameListedName", .path = "GAUGES/D\xFD" "sseldorf.GAU", .windows = u"D\uFFFDsseldorf.GAU",
     .what = "byte 0xFD: listed under the same name as the 0xFC one"},
    {.id = "TruncatedUtf8", .path = "GAUGES/Cut\xE2\x82.GAU", .windows = u"Cut\uFFFD.GAU",
     .what = "a UTF-8 sequence cut short (E2 82): Wine gives one U+FFFD for both bytes"},
    {.id = "SpaceBeforeExtension", .path = "GAUGES/Tail .GAU", .windows = u"Tail .GAU",
     .what = "trailing space before the extension"},
    {.id = "ControlCharacter", .path = "GAUGES/Ctl\x01.GAU", .windows = u"Ctl\u0001.GAU",
     .what = "control character 0x01"},
    {.id = "QuestionMark", .path = "GAUGES/Ask?.GAU", .windows = u"Ask?.GAU", .what = "'?' in the name"},
    {.id = "Star", .path = "GAUGES/Star*.GAU", .windows = u"Star*.GAU", .what = "'*' in the name"},
    {.id = "Less", .path = "GAUGES/Less<.GAU", .windows = u"Less<.GAU", .what = "'<' in the name"},
    {.id = "Greater", .path = "GAUGES/More>.GAU", .windows = u"More>.GAU", .what = "'>' in the name"},
    {.id = "Quote", .path = "GAUGES/Quote\".GAU", .windows = u"Quote\".GAU", .what = "'\"' in the name"},
    {.id = "Bar", .path = "GAUGES/Bar|.GAU", .windows = u"Bar|.GAU", .what = "'|' in the name"},
    {.id = "Backslash", .path = "GAUGES/Back\\.GAU", .windows = u"Back\\.GAU", .what = "'\\' in the name"},
    {.id = "DotName", .path = "GAUGES/.Dot.GAU", .windows = u".Dot.GAU", .what = "dot name, no DOSATTRIB"},
    {.id = "DotNameAttrib0", .path = "GAUGES/.Dot0.GAU", .dosAttrib = "0x0", .windows = u".Dot0.GAU",
     .what = "dot name, DOSATTRIB 0x0"},
    {.id = "DotNameAttrib2", .path = "GAUGES/.Dot2.GAU", .dosAttrib = "0x2", .windows = u".Dot2.GAU",
     .what = "dot name, DOSATTRIB 0x2"},
    {.id = "DotNameAttrib4", .path = "GAUGES/.Dot4.GAU", .dosAttrib = "0x4", .windows = u".Dot4.GAU",
     .what = "dot name, DOSATTRIB 0x4"},
    {.id = "Attrib0", .path = "GAUGES/Attr0.GAU", .dosAttrib = "0x0", .windows = u"Attr0.GAU",
     .what = "plain name, DOSATTRIB 0x0"},
    {.id = "Attrib2Hidden", .path = "GAUGES/Attr2.GAU", .dosAttrib = "0x2", .windows = u"Attr2.GAU",
     .what = "plain name, DOSATTRIB 0x2 (hidden)"},
    {.id = "Attrib4System", .path = "GAUGES/Attr4.GAU", .dosAttrib = "0x4", .windows = u"Attr4.GAU",
     .what = "plain name, DOSATTRIB 0x4 (system)"},
    {.id = "ReadOnly", .path = "GAUGES/ReadOnly.GAU", .readOnly = true, .windows = u"ReadOnly.GAU",
     .what = "read-only file"},
    {.id = "FolderNamedGau", .path = "GAUGES/X.GAU", .kind = Kind::Folder, .windows = u"X.GAU",
     .what = "a folder named X.GAU"},
    {.id = "DanglingLink", .path = "GAUGES/Gone.GAU", .kind = Kind::Link, .target = "Nowhere.GAU",
     .windows = u"Gone.GAU", .what = "dangling link"},
    {.path = "LinkTarget.bin"},
    {.id = "LinkToFile", .path = "GAUGES/Link.GAU", .kind = Kind::Link, .target = "../LinkTarget.bin",
     .windows = u"Link.GAU", .what = "link to a file"},
    {.id = "Fifo", .path = "GAUGES/Fifo.GAU", .kind = Kind::Fifo, .windows = u"Fifo.GAU",
     .what = "FIFO (Wine lists it; Dialtrim never does, by design)"},
    {.id = "CaseTwinLower", .path = "GAUGES/Clock.gau", .windows = u"Clock.gau", .what = "case twin Clock.gau"},
    {.id = "CaseTwinUpper", .path = "GAUGES/Clock.GAU", .windows = u"Clock.GAU", .what = "case twin Clock.GAU"},
    {.id = "SharpS", .path = "GAUGES/stra\xC3\x9F" "e.GAU", .windows = u"stra\u00DFe.GAU", .what = "stra\u00DFe"},
    {.id = "DoubleS", .path = "GAUGES/STRASSE.GAU", .windows = u"STRASSE.GAU", .what = "STRASSE"},
    {.id = "SmallEAcute", .path = "GAUGES/\xC3\xA9.GAU", .windows = u"\u00E9.GAU", .what = "e acute"},
    {.id = "CapitalEAcute", .path = "GAUGES/\xC3\x89.GAU", .windows = u"\u00C9.GAU", .what = "E acute"},
    {.id = "Hash", .path = "GAUGES/#a.GAU", .windows = u"#a.GAU", .what = "order: '#'"},
    {.id = "Digit", .path = "GAUGES/9b.GAU", .windows = u"9b.GAU", .what = "order: digit"},
    {.id = "Underscore", .path = "GAUGES/_x.GAU", .windows = u"_x.GAU", .what = "order: '_' (after Z)"},
    {.id = "Zulu", .path = "GAUGES/Zulu.GAU", .windows = u"Zulu.GAU", .what = "order: Z"},
    {.id = "SmallB", .path = "GAUGES/b.GAU", .windows = u"b.GAU", .what = "order: b"},
    {.id = "CapitalB2", .path = "GAUGES/B2.GAU", .windows = u"B2.GAU", .what = "order: B2"},
    {.id = "LongExtension", .path = "GAUGES/Long.GAUGE", .windows = u"Long.GAUGE",
     .what = "extension longer than three letters: its 8.3 name LONG~xxx.GAU matches *.GAU", .deliberate = true},
    {.id = "SpaceAfterExtension", .path = "GAUGES/Tail.GAU ", .windows = u"Tail.GAU ",
     .what = "trailing space after the extension (matched by its 8.3 name)", .deliberate = true},
    {.id = "DotAfterExtension", .path = "GAUGES/Tail.GAU.", .windows = u"Tail.GAU.",
     .what = "trailing dot after the extension (matched by its 8.3 name)", .deliberate = true},
};

const std::string kPanel = "[Window00]\r\ngauge00=Compass, 0, 0\r\n";

// C:\scan\: AIRCRAFT\ with folders Wine enters; no entry there that Wine could not reach or that
// dangles (those stop the scan by design).
const std::vector<HostEntry> kAircraftTree = {
    {.id = "Root", .path = "AIRCRAFT/panel.cfg", .windows = u"panel.cfg", .what = "panel file of AIRCRAFT itself"},
    {.id = "Plain", .path = "AIRCRAFT/Plain/panel.cfg", .windows = u"Plain\\panel.cfg", .what = "plain folder"},
    {.id = "Nested", .path = "AIRCRAFT/Nested/panel.cfg", .windows = u"Nested\\panel.cfg", .what = "nested: top"},
    {.id = "NestedDeep", .path = "AIRCRAFT/Nested/Deeper/Deepest/panel.cfg",
     .windows = u"Nested\\Deeper\\Deepest\\panel.cfg", .what = "nested: two levels down"},
    {.id = "DotFolder", .path = "AIRCRAFT/.Hidden/panel.cfg", .windows = u".Hidden\\panel.cfg",
     .what = "dot-named (hidden) folder"},
    {.path = "AIRCRAFT/Hidden2", .kind = Kind::Folder, .dosAttrib = "0x2"},
    {.id = "HiddenFolder", .path = "AIRCRAFT/Hidden2/panel.cfg", .windows = u"Hidden2\\panel.cfg",
     .what = "folder with DOSATTRIB 0x2 (hidden)"},
    {.path = "AIRCRAFT/System4", .kind = Kind::Folder, .dosAttrib = "0x4"},
    {.id = "SystemFolder", .path = "AIRCRAFT/System4/panel.cfg", .windows = u"System4\\panel.cfg",
     .what = "folder with DOSATTRIB 0x4 (system)"},
    {.id = "Colon", .path = "AIRCRAFT/Cessna: 172/panel.cfg", .windows = u"Cessna: 172\\panel.cfg",
     .what = "':' in the folder name"},
    {.id = "ByteFC", .path = "AIRCRAFT/D\xFC" "sseldorf/panel.cfg", .windows = u"D\uFFFDsseldorf\\panel.cfg",
     .what = "byte 0xFC in the folder name"},
    {.id = "TrailingSpaces", .path = "AIRCRAFT/Trail  /panel.cfg", .windows = u"Trail  \\panel.cfg",
     .what = "folder name ending in two spaces"},
    {.id = "SharpS", .path = "AIRCRAFT/Stra\xC3\x9F" "e/panel.cfg", .windows = u"Stra\u00DFe\\panel.cfg",
     .what = "folder name with \u00DF"},
    {.path = "Elsewhere/Hangar/panel.cfg"},
    {.id = "LinkToFolder", .path = "AIRCRAFT/Linked", .kind = Kind::Link, .target = "../Elsewhere/Hangar",
     .windows = u"Linked\\panel.cfg", .what = "link to a folder outside AIRCRAFT"},
    {.id = "HiddenPanel", .path = "AIRCRAFT/HiddenPanel/panel.cfg", .dosAttrib = "0x2",
     .windows = u"HiddenPanel\\panel.cfg", .what = "panel.cfg with DOSATTRIB 0x2 (hidden)"},
    {.id = "UpperCase", .path = "AIRCRAFT/Upper/PANEL.CFG", .windows = u"Upper\\PANEL.CFG",
     .what = "PANEL.CFG alone"},
    {.id = "MixedCase", .path = "AIRCRAFT/Mixed/Panel.cfg", .windows = u"Mixed\\Panel.cfg",
     .what = "Panel.cfg alone"},
    {.id = "TwinsExact", .path = "AIRCRAFT/Twins/panel.cfg", .windows = u"Twins\\panel.cfg",
     .what = "panel.cfg beside PANEL.CFG"},
    {.id = "TwinsUpper", .path = "AIRCRAFT/Twins/PANEL.CFG", .windows = u"Twins\\PANEL.CFG",
     .what = "PANEL.CFG beside panel.cfg: Wine opens panel.cfg only", .deliberate = true},
};

const std::u16string kGaugeFolder = u"C:\\listing\\GAUGES\\";
const std::u16string kGaugePattern = kGaugeFolder + u"*.GAU";
const std::u16string kAircraftFolder = u"C:\\scan\\AIRCRAFT\\";

// What cmd writes (UTF-16LE through /u), in files on drive C: next to the trees.
const std::u16string kGaugeDirOutput = u"C:\\listing\\dir.txt";
const std::u16string kGaugeForOutput = u"C:\\listing\\for.txt";
const std::u16string kPanelDirOutput = u"C:\\scan\\dir.txt";

// ----------------------------------------------------------------------------------------------
// Showing names: everything outside printable ASCII as {U+XXXX}, so U+FFFD, controls and trailing
// spaces can be told apart from what they look like.

std::string shown(std::u16string_view s)
{
    std::string out = "\"";
    for (const char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "{U+%04X}", unsigned(c));
            out += code;
        }
    }
    return out + '"';
}

std::string shownBytes(std::string_view bytes)
{
    std::string out = "\"";
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out + '"';
}

std::string sideBySide(const char *leftTitle, const Names &left, const char *rightTitle, const Names &right)
{
    std::string out = std::string("     ") + leftTitle;
    out.resize(45, ' ');
    out += std::string(rightTitle) + "\n";
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::string l = i < left.size() ? shown(left[i]) : "-";
        const std::string r = i < right.size() ? shown(right[i]) : "-";
        std::string line = (i + 1 < 10 ? "  " : " ") + std::to_string(i + 1) + "  " + l;
        line.resize(std::max<std::size_t>(line.size() + 1, 45), ' ');
        out += line + r + (l == r ? "" : "   <--") + "\n";
    }
    return out;
}

bool holds(const Names &names, std::u16string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Every path of either side, sorted, with the side that has it.
std::string panelTable(const Names &wine, const Names &dialtrim)
{
    std::set<std::u16string> all(wine.begin(), wine.end());
    all.insert(dialtrim.begin(), dialtrim.end());
    std::string out = "  Wine (dir /s /b /a reaches it) | Dialtrim (the scan opens it)\n";
    for (const std::u16string &path : all) {
        const bool w = holds(wine, path);
        const bool d = holds(dialtrim, path);
        out += std::string("  ") + (w ? "yes" : " - ") + "  " + (d ? "yes" : " - ") + "  " + shown(path)
               + (w == d ? "" : "   <--") + "\n";
    }
    return out;
}

// ----------------------------------------------------------------------------------------------
// The Wine side.

struct WineRun
{
    std::string prefix;       // empty when there is none
    std::string unavailable;  // why Wine could not be started: the tests skip
    std::string failure;      // why the prefix or Wine's answers could not be made: the tests fail
    std::string xattrRefused; // why user.DOSATTRIB could not be set: the rows that need it skip
};

bool isExecutable(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program as the shell would find it in PATH; empty when it is nowhere.
std::string findExecutable(const std::string &name)
{
    const char *path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t colon = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, colon - start);
        start = colon + 1;
        if (!folder.empty() && isExecutable(folder + '/' + name))
            return folder + '/' + name;
    }
    return {};
}

std::string findWine64()
{
    const std::string inPath = findExecutable("wine64");
    if (!inPath.empty())
        return inPath;
    // Debian's wine64 package keeps it there; only the wine package puts a command in PATH.
    const std::string debian = "/usr/lib/wine/wine64";
    return isExecutable(debian) ? debian : std::string();
}

std::string findWineserver(const std::string &wine64)
{
    char resolved[PATH_MAX];
    const std::string real = ::realpath(wine64.c_str(), resolved) ? std::string(resolved) : wine64;
    const std::string folder = real.substr(0, real.rfind('/'));
    for (const char *name : {"wineserver", "wineserver64"}) {
        if (isExecutable(folder + '/' + name))
            return folder + '/' + name;
    }
    return findExecutable("wineserver");
}

std::vector<std::string> wineEnvironment(const std::string &prefix)
{
    // Wine decodes host names with the locale's character set; under C or POSIX it drops the high
    // bit of every byte. Dialtrim takes names as UTF-8, so Wine is asked the same way. No Mono or
    // Gecko: nothing would install them, and asking for them slows wineboot down.
    const std::vector<std::string> set = {"WINEPREFIX=" + prefix, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=",
                                          "LC_ALL=C.UTF-8"};
    std::vector<std::string> variables;
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(set.begin(), set.end(),
                                          [&](const std::string &s) { return s.starts_with(name + '='); });
        if (!replaced && name != "DISPLAY" && name != "WAYLAND_DISPLAY")
            variables.push_back(entry);
    }
    variables.insert(variables.end(), set.begin(), set.end());
    return variables;
}

struct ProcessResult
{
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    std::string errors; // what the program wrote to stderr, or why it did not run
};

std::string readWhole(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string trimmed(std::string text)
{
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && space(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && space(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

// Waits for the child to end, at most `timeoutSeconds`; false when it did not.
bool waitFor(pid_t child, int timeoutSeconds, int &status)
{
    const int pidfd = int(::syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd ended{pidfd, POLLIN, 0};
        const int ready = ::poll(&ended, 1, timeoutSeconds * 1000);
        ::close(pidfd);
        if (ready <= 0)
            return false;
    }
    return ::waitpid(child, &status, 0) == child;
}

ProcessResult runProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &prefix, int timeoutSeconds)
{
    ProcessResult result;
    // Into files, not pipes: the wineserver that the program starts outlives it and keeps its
    // descriptors.
    const std::string errorFile = prefix + "/.stderr.txt";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = wineEnvironment(prefix);
    const auto pointers = [](std::vector<std::string> &texts) {
        std::vector<char *> list;
        for (std::string &text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char *> argvList = pointers(argv);
    std::vector<char *> environmentList = pointers(environment);
    const pid_t child = ::fork();
    if (child < 0) {
        result.errors = std::strerror(errno);
        return result;
    }
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        ::execve(program.c_str(), argvList.data(), environmentList.data());
        ::_exit(127);
    }
    result.started = true;
    int status = 0;
    result.finished = waitFor(child, timeoutSeconds, status);
    if (!result.finished) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        result.errors = "no end after " + std::to_string(timeoutSeconds) + " s";
    } else if (WIFSIGNALED(status)) {
        result.finished = false;
        result.errors = "crashed";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        result.started = false;
        result.errors = "cannot start " + program;
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errors += trimmed(readWhole(errorFile));
    std::remove(errorFile.c_str());
    return result;
}

std::string hostPath(const WineRun &run, std::u16string_view windowsPath)
{
    // Only for the fixed ASCII paths above.
    std::string relative = platform::toUtf8(windowsPath.substr(3));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return run.prefix + "/drive_c/" + relative;
}

std::string errnoText(int error)
{
    return std::strerror(error);
}

// Creates every folder of the path that is missing.
void makeFolders(const std::string &path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("mkdir " + shownBytes(part) + ": " + errnoText(errno));
        if (slash == std::string::npos)
            return;
    }
}

bool endsWithPanelFile(std::string path)
{
    std::transform(path.begin(), path.end(), path.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    return path.ends_with("panel.cfg");
}

void layOut(const std::string &root, const std::vector<HostEntry> &tree, WineRun &run)
{
    for (const HostEntry &entry : tree) {
        const std::string path = root + '/' + entry.path;
        makeFolders(path.substr(0, path.rfind('/')));
        switch (entry.kind) {
        case Kind::File: {
            const std::string content = endsWithPanelFile(entry.path) ? kPanel : std::string("GAU");
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, content.data(), content.size()) == ssize_t(content.size());
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            if (!written)
                throw std::runtime_error("write " + shownBytes(path) + ": " + errnoText(error));
            break;
        }
        case Kind::Folder:
            makeFolders(path);
            break;
        case Kind::Link:
            if (::symlink(entry.target.c_str(), path.c_str()) != 0)
                throw std::runtime_error("symlink " + shownBytes(path) + ": " + errnoText(errno));
            break;
        case Kind::Fifo:
            if (::mkfifo(path.c_str(), 0644) != 0)
                throw std::runtime_error("mkfifo " + shownBytes(path) + ": " + errnoText(errno));
            break;
        }
        if (!entry.dosAttrib.empty()
            && ::setxattr(path.c_str(), "user.DOSATTRIB", entry.dosAttrib.data(), entry.dosAttrib.size(), 0) != 0) {
            if (errno != ENOTSUP && errno != EPERM)
                throw std::runtime_error("setxattr " + shownBytes(path) + ": " + errnoText(errno));
            run.xattrRefused = "the file system under " + run.prefix + " refuses user.* extended attributes ("
                               + errnoText(errno) + ")";
        }
        if (entry.readOnly && ::chmod(path.c_str(), 0444) != 0)
            throw std::runtime_error("chmod " + shownBytes(path) + ": " + errnoText(errno));
    }
}

void runCmd(const std::string &wine64, const WineRun &run, const std::u16string &commandLine)
{
    const ProcessResult result = runProcess(wine64, {"cmd", "/u", "/c", platform::toUtf8(commandLine)}, run.prefix, 120);
    if (!result.finished)
        throw std::runtime_error("wine64 cmd /c " + platform::toUtf8(commandLine) + ": " + result.errors);
}

// Lays out both trees and asks Wine about them; the answers stay in files on drive C:.
void askWine(const std::string &wine64, WineRun &run)
{
    const std::string driveC = run.prefix + "/drive_c";
    layOut(driveC + "/listing", kGaugeTree, run);
    layOut(driveC + "/scan", kAircraftTree, run);
    // dir sorts what it lists (lstrcmpi, by collation, and qsort is not stable), so it says which
    // names are listed; for runs FindFirstFile/FindNextFile as they come and gives the order.
    runCmd(wine64, run, u"dir /b /a-h-s-d " + kGaugePattern + u" > " + kGaugeDirOutput);
    runCmd(wine64, run, u"for %f in (" + kGaugePattern + u") do @echo [%f]>>" + kGaugeForOutput);
    runCmd(wine64, run, u"dir /s /b /a " + kAircraftFolder + u"panel.cfg > " + kPanelDirOutput);
}

WineRun makePrefix()
{
    WineRun run;
    const std::string wine64 = findWine64();
    if (wine64.empty()) {
        run.unavailable = "wine64 not found in PATH nor as /usr/lib/wine/wine64 (package wine64)";
        return run;
    }
    // A disk-backed folder: tmpfs may refuse user.* extended attributes.
    const char *tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/var/tmp";
    std::string folder = base + "/dialtrim-wine-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        run.failure = "cannot make a folder in " + base + ": " + errnoText(errno);
        return run;
    }
    run.prefix = folder;

    const ProcessResult boot = runProcess(wine64, {"wineboot", "--init"}, run.prefix, 600);
    struct stat st {};
    if (!boot.finished || boot.exitCode != 0 || ::stat((run.prefix + "/drive_c").c_str(), &st) != 0) {
        run.unavailable = wine64 + " wineboot --init did not make a prefix (exit code " + std::to_string(boot.exitCode)
                          + "): " + boot.errors;
        return run;
    }
    try {
        askWine(wine64, run);
    } catch (const std::exception &e) {
        run.failure = e.what();
    }
    return run;
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

// Waits for the prefix's wineserver to end by itself (it lingers a few seconds after its last
// client), then removes the folder.
bool removePrefix(const WineRun &run)
{
    if (run.prefix.empty())
        return true;
    const std::string wine64 = findWine64();
    const std::string wineserver = wine64.empty() ? std::string() : findWineserver(wine64);
    if (!wineserver.empty())
        runProcess(wineserver, {"-w"}, run.prefix, 120);
    // By bytes, entries that are not UTF-8 included. Links go, never what they point to.
    return ::nftw(run.prefix.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS) == 0;
}

// The record that hands a run from the fixture's setup to the tests and the cleanup.
void writeRecord(const std::string &file, const WineRun &run)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + file);
    const auto line = [&](const char *key, std::string value) {
        if (value.empty())
            return;
        std::replace(value.begin(), value.end(), '\n', ' ');
        out << key << '=' << value << '\n';
    };
    line("prefix", run.prefix);
    line("unavailable", run.unavailable);
    line("failure", run.failure);
    line("xattrRefused", run.xattrRefused);
    if (!out.flush())
        throw std::runtime_error("cannot write " + file);
}

WineRun readRecord(const std::string &file)
{
    WineRun run;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        run.failure = "no record of a Wine prefix at " + file + " (the setup test did not run)";
        return run;
    }
    for (std::string line; std::getline(in, line);) {
        const std::size_t eq = line.find('=');
        const std::string key = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (key == "prefix")
            run.prefix = value;
        else if (key == "unavailable")
            run.unavailable = value;
        else if (key == "failure")
            run.failure = value;
        else if (key == "xattrRefused")
            run.xattrRefused = value;
    }
    return run;
}

WineRun g_run;

class WineEnvironment : public testing::Environment
{
public:
    explicit WineEnvironment(std::string record) : m_record(std::move(record)) {}

    void SetUp() override { g_run = m_record.empty() ? makePrefix() : readRecord(m_record); }

    void TearDown() override
    {
        if (m_record.empty() && !removePrefix(g_run))
            std::cerr << "cannot remove " << g_run.prefix << '\n';
    }

private:
    std::string m_record; // empty: this process made the prefix and removes it
};

// The lines of a file that cmd wrote with /u; nullopt when there is no such file.
std::optional<Names> readCmdOutput(std::u16string_view windowsPath)
{
    std::ifstream file(hostPath(g_run, windowsPath), std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    Names lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(u"\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::u16string::npos)
            break;
        start = end + 2;
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

struct Comparison
{
    Names wine;
    Names dialtrim;
    std::string wineProblem;     // Wine's answer could not be read: no comparison
    std::u16string dialtrimFailure; // what Dialtrim threw, if it did; its list holds what came before
};

bool removeOne(Names &names, const std::u16string &name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return false;
    names.erase(found);
    return true;
}

// Wine's listing: the order of FindFirstFile (for), the names that pass filter 0 (dir /a-h-s-d).
void readWineListing(Comparison &c)
{
    const std::optional<Names> listed = readCmdOutput(kGaugeDirOutput);
    const std::optional<Names> found = readCmdOutput(kGaugeForOutput);
    if (!listed || !found) {
        c.wineProblem = "Wine wrote no listing (" + platform::toUtf8(kGaugeDirOutput) + " or "
                        + platform::toUtf8(kGaugeForOutput) + " missing)";
        return;
    }
    Names remaining = *listed;
    for (const std::u16string &line : *found) {
        if (!line.starts_with(u'[' + kGaugeFolder) || !line.ends_with(u']')) {
            c.wineProblem = "unexpected line from for: " + shown(line);
            return;
        }
        const std::u16string name = line.substr(kGaugeFolder.size() + 1, line.size() - kGaugeFolder.size() - 2);
        if (removeOne(remaining, name))
            c.wine.push_back(name);
    }
    if (!remaining.empty()) {
        std::string names;
        for (const std::u16string &name : remaining)
            names += (names.empty() ? "" : ", ") + platform::toUtf8(name);
        c.wineProblem = "dir listed names that FindFirstFile (for) did not find: " + names;
        return;
    }
    // Wine lists a FIFO as an empty ordinary file; Dialtrim deliberately takes anything that is
    // neither file nor folder for a system entry, which a listing never yields. Wine also matches
    // "*.GAU" against 8.3 short names; Dialtrim matches the long name only, so that a file such as
    // Clock.gau_old is never taken for a gauge and deleted.
    for (const HostEntry &entry : kGaugeTree) {
        if (entry.kind == Kind::Fifo || entry.deliberate)
            removeOne(c.wine, entry.windows);
    }
}

const Comparison &gaugeListing()
{
    static const Comparison comparison = [] {
        Comparison c;
        readWineListing(c);
        try {
            platform::wine::PrefixFileSystem fs(platform::wine::DriveMap::fromPrefix(g_run.prefix));
            for (std::u16string name = fs.findFirst(kGaugePattern, 0); !name.empty(); name = fs.findNext())
                c.dialtrim.push_back(name);
        } catch (const platform::PlatformError &e) {
            c.dialtrimFailure = e.message();
        } catch (const std::exception &e) {
            c.dialtrimFailure = platform::fromUtf8(e.what());
        }
        return c;
    }();
    return comparison;
}

// Panel files: those dir /s reaches, against those the scan opens.
const Comparison &panelReads()
{
    static const Comparison comparison = [] {
        Comparison c;
        if (const std::optional<Names> reached = readCmdOutput(kPanelDirOutput))
            c.wine = *reached;
        else
            c.wineProblem = "Wine wrote no answer to dir /s (" + platform::toUtf8(kPanelDirOutput) + " missing)";
        // Where a folder holds panel.cfg in two letter cases, Wine opens one; Dialtrim reads both,
        // since a name read in excess can only keep a gauge.
        for (const HostEntry &entry : kAircraftTree) {
            if (entry.deliberate)
                c.wine.push_back(kAircraftFolder + entry.windows);
        }
        try {
            platform::wine::PrefixFileSystem fs(platform::wine::DriveMap::fromPrefix(g_run.prefix));
            const platform::ScopedFaultHook hook([&c](platform::FileOp op, std::u16string_view path) {
                if (op == platform::FileOp::OpenText)
                    c.dialtrim.emplace_back(path);
                return 0;
            });
            GauModule::GaugeList used;
            GauModule::SilentProgress progress;
            GauModule::FindUsedGauges(kAircraftFolder, used, fs, progress);
        } catch (const platform::PlatformError &e) {
            c.dialtrimFailure = e.message();
        } catch (const std::exception &e) {
            c.dialtrimFailure = platform::fromUtf8(e.what());
        }
        std::sort(c.wine.begin(), c.wine.end());
        std::sort(c.dialtrim.begin(), c.dialtrim.end());
        return c;
    }();
    return comparison;
}

std::string failureText(const Comparison &c)
{
    return c.dialtrimFailure.empty() ? std::string() : "Dialtrim failed: " + shown(c.dialtrimFailure) + "\n";
}

std::vector<HostEntry> rowsOf(const std::vector<HostEntry> &tree)
{
    std::vector<HostEntry> rows;
    for (const HostEntry &entry : tree) {
        if (entry.id)
            rows.push_back(entry);
    }
    return rows;
}

// Keeps the row's name short where GoogleTest and CTest show the parameter.
void PrintTo(const HostEntry &entry, std::ostream *out)
{
    *out << entry.id;
}

std::string rowName(const testing::TestParamInfo<HostEntry> &info)
{
    return info.param.id;
}

class WineFidelity : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!g_run.unavailable.empty())
            GTEST_SKIP() << "Wine cannot be started: " << g_run.unavailable;
        ASSERT_TRUE(g_run.failure.empty()) << g_run.failure;
    }
};

class WineFidelityRow : public WineFidelity, public testing::WithParamInterface<HostEntry>
{
protected:
    void SetUp() override
    {
        WineFidelity::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!GetParam().dosAttrib.empty() && !g_run.xattrRefused.empty())
            GTEST_SKIP() << "no DOSATTRIB row: " << g_run.xattrRefused;
    }

    [[nodiscard]] std::string rowText() const
    {
        const HostEntry &row = GetParam();
        std::string text = std::string(row.what) + "\nhost name " + shownBytes(row.path);
        if (!row.dosAttrib.empty())
            text += ", user.DOSATTRIB " + row.dosAttrib;
        return text + "\n";
    }
};

// --- the gauge listing ------------------------------------------------------------------------

TEST_F(WineFidelity, GaugeListingIsWinesNameForNameInOrder)
{
    const Comparison &c = gaugeListing();
    ASSERT_TRUE(c.wineProblem.empty()) << c.wineProblem;
    EXPECT_TRUE(c.dialtrim == c.wine && c.dialtrimFailure.empty())
        << "Listing of " << platform::toUtf8(kGaugePattern) << " with filter 0\n"
        << failureText(c) << sideBySide("Wine", c.wine, "Dialtrim", c.dialtrim);
}

using GaugeNameClass = WineFidelityRow;

TEST_P(GaugeNameClass, ListedAsOftenAsWineListsIt)
{
    const HostEntry &row = GetParam();
    const Comparison &c = gaugeListing();
    ASSERT_TRUE(c.wineProblem.empty()) << c.wineProblem;
    EXPECT_EQ(std::count(c.dialtrim.begin(), c.dialtrim.end(), row.windows),
              std::count(c.wine.begin(), c.wine.end(), row.windows))
        << rowText() << "listed name " << shown(row.windows) << "\n"
        << failureText(c) << sideBySide("Wine", c.wine, "Dialtrim", c.dialtrim);
}

INSTANTIATE_TEST_SUITE_P(Gauges, GaugeNameClass, testing::ValuesIn(rowsOf(kGaugeTree)), rowName);

// --- the panel scan ---------------------------------------------------------------------------

TEST_F(WineFidelity, PanelFilesReadAreThoseWineReaches)
{
    const Comparison &c = panelReads();
    ASSERT_TRUE(c.wineProblem.empty()) << c.wineProblem;
    const std::set<std::u16string> wine(c.wine.cbegin(), c.wine.cend());
    const std::set<std::u16string> dialtrim(c.dialtrim.cbegin(), c.dialtrim.cend());
    EXPECT_TRUE(wine == dialtrim && c.dialtrimFailure.empty())
        << "Panel files under " << platform::toUtf8(kAircraftFolder) << "\n"
        << failureText(c) << panelTable(c.wine, c.dialtrim);
}

using AircraftFolderClass = WineFidelityRow;

TEST_P(AircraftFolderClass, PanelReadIfWineReachesIt)
{
    const HostEntry &row = GetParam();
    const Comparison &c = panelReads();
    ASSERT_TRUE(c.wineProblem.empty()) << c.wineProblem;
    const std::u16string path = kAircraftFolder + row.windows;
    EXPECT_EQ(holds(c.dialtrim, path), holds(c.wine, path))
        << rowText() << "panel file " << shown(path) << "\n"
        << failureText(c) << panelTable(c.wine, c.dialtrim);
}

INSTANTIATE_TEST_SUITE_P(Aircraft, AircraftFolderClass, testing::ValuesIn(rowsOf(kAircraftTree)), rowName);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-prefix") == 0) {
        const WineRun run = makePrefix();
        try {
            writeRecord(argv[2], run);
        } catch (const std::exception &e) {
            std::cerr << e.what() << '\n';
            removePrefix(run);
            return 1;
        }
        if (!run.unavailable.empty())
            std::cout << "Wine cannot be started, its tests will skip: " << run.unavailable << '\n';
        if (!run.failure.empty())
            std::cerr << run.failure << '\n';
        return run.failure.empty() ? 0 : 1;
    }
    // Only the two trees, into one folder, for the cross-check of the two builds (scripts/cross-check).
    if (argc == 3 && std::strcmp(argv[1], "--lay-out-trees") == 0) {
        WineRun run;
        run.prefix = argv[2];
        try {
            layOut(argv[2], kGaugeTree, run);
            layOut(argv[2], kAircraftTree, run);
        } catch (const std::exception &e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        if (!run.xattrRefused.empty())
            std::cerr << run.xattrRefused << '\n';
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--remove-prefix") == 0) {
        const std::string record = argv[2];
        const WineRun run = readRecord(record);
        const bool removed = removePrefix(run);
        std::remove(record.c_str());
        if (!removed)
            std::cerr << "cannot remove " << run.prefix << '\n';
        return removed ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    std::string record;
    const std::string_view option = "--wine-prefix-record=";
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with(option))
            record = argv[i] + option.size();
    }
    testing::AddGlobalTestEnvironment(new WineEnvironment(record));
    return RUN_ALL_TESTS();
}
