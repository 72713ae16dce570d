// The platform layer and the panel scan against Wine itself: the same folder trees, inside a real
// Wine prefix, listed and walked once by Wine's cmd and once by Dialtrim.
//
// Making a prefix takes Wine half a minute, so a test run shares one. CTest runs this program with
// --make-prefix <record> before the tests (prefix, trees and Wine's answers, written down in the
// prefix) and with --remove-prefix <record> after them; the tests get --wine-prefix-record=<record>.
// Run by hand without that argument, the program makes a prefix of its own and removes it at the end.

#include "analysis/GaugeList.h"
#include "analysis/PanelScan.h"
#include "analysis/SilentProgress.h"

#include "platform/DriveMap.h"
#include "platform/FaultSeam.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <ftw.h>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

void PrintTo(const QString &s, std::ostream *out)
{
    *out << '"' << s.toStdString() << '"';
}

namespace {

// ----------------------------------------------------------------------------------------------
// The trees. Paths are relative to a folder of drive C:, '/' between names, bytes as on disk.

enum class Kind { File, Folder, Link, Fifo };

struct HostEntry
{
    const char *id = nullptr;   // the row's test name; scaffolding that is no row has none
    QByteArray path;
    Kind kind = Kind::File;
    QByteArray target = {};     // of a link, relative to the link's folder
    QByteArray dosAttrib = {};  // the text Wine keeps in user.DOSATTRIB ("0x2")
    bool readOnly = false;
    QString windows = {};       // the name Wine lists (gauges), the path below AIRCRAFT\ (panels)
    const char *what = "";
    // Where Dialtrim differs from Wine on purpose: a gauge Wine lists only through its 8.3 short
    // name, or a panel file Wine does not open but Dialtrim reads too.
    bool deliberate = false;
};

// C:\listing\: GAUGES\ with one gauge file per class of name, listed with "*.GAU" and filter 0.
const std::vector<HostEntry> kGaugeTree = {
    {.id = "Plain", .path = "GAUGES/Plain.GAU", .windows = u"Plain.GAU"_s, .what = "plain name"},
    {.id = "LowerCaseExtension", .path = "GAUGES/Lower.gau", .windows = u"Lower.gau"_s,
     .what = "lower-case extension"},
    {.id = "Colon", .path = "GAUGES/Cessna: 172.GAU", .windows = u"Cessna: 172.GAU"_s, .what = "':' in the name"},
    {.id = "ByteFC", .path = "GAUGES/D\xFC" "sseldorf.GAU", .windows = u"D\uFFFDsseldorf.GAU"_s,
     .what = "byte 0xFC, not UTF-8"},
    {.id = "ByteFDSameListedName", .path = "GAUGES/D\xFD" "sseldorf.GAU", .windows = u"D\uFFFDsseldorf.GAU"_s,
     .what = "byte 0xFD: listed under the same name as the 0xFC one"},
    {.id = "TruncatedUtf8", .path = "GAUGES/Cut\xE2\x82.GAU", .windows = u"Cut\uFFFD.GAU"_s,
     .what = "a UTF-8 sequence cut short (E2 82): Wine gives one U+FFFD for both bytes"},
    {.id = "SpaceBeforeExtension", .path = "GAUGES/Tail .GAU", .windows = u"Tail .GAU"_s,
     .what = "trailing space before the extension"},
    {.id = "ControlCharacter", .path = "GAUGES/Ctl\x01.GAU", .windows = u"Ctl\u0001.GAU"_s,
     .what = "control character 0x01"},
    {.id = "QuestionMark", .path = "GAUGES/Ask?.GAU", .windows = u"Ask?.GAU"_s, .what = "'?' in the name"},
    {.id = "Star", .path = "GAUGES/Star*.GAU", .windows = u"Star*.GAU"_s, .what = "'*' in the name"},
    {.id = "Less", .path = "GAUGES/Less<.GAU", .windows = u"Less<.GAU"_s, .what = "'<' in the name"},
    {.id = "Greater", .path = "GAUGES/More>.GAU", .windows = u"More>.GAU"_s, .what = "'>' in the name"},
    {.id = "Quote", .path = "GAUGES/Quote\".GAU", .windows = u"Quote\".GAU"_s, .what = "'\"' in the name"},
    {.id = "Bar", .path = "GAUGES/Bar|.GAU", .windows = u"Bar|.GAU"_s, .what = "'|' in the name"},
    {.id = "Backslash", .path = "GAUGES/Back\\.GAU", .windows = u"Back\\.GAU"_s, .what = "'\\' in the name"},
    {.id = "DotName", .path = "GAUGES/.Dot.GAU", .windows = u".Dot.GAU"_s, .what = "dot name, no DOSATTRIB"},
    {.id = "DotNameAttrib0", .path = "GAUGES/.Dot0.GAU", .dosAttrib = "0x0", .windows = u".Dot0.GAU"_s,
     .what = "dot name, DOSATTRIB 0x0"},
    {.id = "DotNameAttrib2", .path = "GAUGES/.Dot2.GAU", .dosAttrib = "0x2", .windows = u".Dot2.GAU"_s,
     .what = "dot name, DOSATTRIB 0x2"},
    {.id = "DotNameAttrib4", .path = "GAUGES/.Dot4.GAU", .dosAttrib = "0x4", .windows = u".Dot4.GAU"_s,
     .what = "dot name, DOSATTRIB 0x4"},
    {.id = "Attrib0", .path = "GAUGES/Attr0.GAU", .dosAttrib = "0x0", .windows = u"Attr0.GAU"_s,
     .what = "plain name, DOSATTRIB 0x0"},
    {.id = "Attrib2Hidden", .path = "GAUGES/Attr2.GAU", .dosAttrib = "0x2", .windows = u"Attr2.GAU"_s,
     .what = "plain name, DOSATTRIB 0x2 (hidden)"},
    {.id = "Attrib4System", .path = "GAUGES/Attr4.GAU", .dosAttrib = "0x4", .windows = u"Attr4.GAU"_s,
     .what = "plain name, DOSATTRIB 0x4 (system)"},
    {.id = "ReadOnly", .path = "GAUGES/ReadOnly.GAU", .readOnly = true, .windows = u"ReadOnly.GAU"_s,
     .what = "read-only file"},
    {.id = "FolderNamedGau", .path = "GAUGES/X.GAU", .kind = Kind::Folder, .windows = u"X.GAU"_s,
     .what = "a folder named X.GAU"},
    {.id = "DanglingLink", .path = "GAUGES/Gone.GAU", .kind = Kind::Link, .target = "Nowhere.GAU",
     .windows = u"Gone.GAU"_s, .what = "dangling link"},
    {.path = "LinkTarget.bin"},
    {.id = "LinkToFile", .path = "GAUGES/Link.GAU", .kind = Kind::Link, .target = "../LinkTarget.bin",
     .windows = u"Link.GAU"_s, .what = "link to a file"},
    {.id = "Fifo", .path = "GAUGES/Fifo.GAU", .kind = Kind::Fifo, .windows = u"Fifo.GAU"_s,
     .what = "FIFO (Wine lists it; Dialtrim never does, by design)"},
    {.id = "CaseTwinLower", .path = "GAUGES/Clock.gau", .windows = u"Clock.gau"_s, .what = "case twin Clock.gau"},
    {.id = "CaseTwinUpper", .path = "GAUGES/Clock.GAU", .windows = u"Clock.GAU"_s, .what = "case twin Clock.GAU"},
    {.id = "SharpS", .path = "GAUGES/stra\xC3\x9F" "e.GAU", .windows = u"stra\u00DFe.GAU"_s, .what = "stra\u00DFe"},
    {.id = "DoubleS", .path = "GAUGES/STRASSE.GAU", .windows = u"STRASSE.GAU"_s, .what = "STRASSE"},
    {.id = "SmallEAcute", .path = "GAUGES/\xC3\xA9.GAU", .windows = u"\u00E9.GAU"_s, .what = "e acute"},
    {.id = "CapitalEAcute", .path = "GAUGES/\xC3\x89.GAU", .windows = u"\u00C9.GAU"_s, .what = "E acute"},
    {.id = "Hash", .path = "GAUGES/#a.GAU", .windows = u"#a.GAU"_s, .what = "order: '#'"},
    {.id = "Digit", .path = "GAUGES/9b.GAU", .windows = u"9b.GAU"_s, .what = "order: digit"},
    {.id = "Underscore", .path = "GAUGES/_x.GAU", .windows = u"_x.GAU"_s, .what = "order: '_' (after Z)"},
    {.id = "Zulu", .path = "GAUGES/Zulu.GAU", .windows = u"Zulu.GAU"_s, .what = "order: Z"},
    {.id = "SmallB", .path = "GAUGES/b.GAU", .windows = u"b.GAU"_s, .what = "order: b"},
    {.id = "CapitalB2", .path = "GAUGES/B2.GAU", .windows = u"B2.GAU"_s, .what = "order: B2"},
    {.id = "LongExtension", .path = "GAUGES/Long.GAUGE", .windows = u"Long.GAUGE"_s,
     .what = "extension longer than three letters: its 8.3 name LONG~xxx.GAU matches *.GAU", .deliberate = true},
    {.id = "SpaceAfterExtension", .path = "GAUGES/Tail.GAU ", .windows = u"Tail.GAU "_s,
     .what = "trailing space after the extension (matched by its 8.3 name)", .deliberate = true},
    {.id = "DotAfterExtension", .path = "GAUGES/Tail.GAU.", .windows = u"Tail.GAU."_s,
     .what = "trailing dot after the extension (matched by its 8.3 name)", .deliberate = true},
};

const QByteArray kPanel = "[Window00]\r\ngauge00=Compass, 0, 0\r\n";

// C:\scan\: AIRCRAFT\ with folders Wine enters; no entry there that Wine could not reach or that
// dangles (those stop the scan by design).
const std::vector<HostEntry> kAircraftTree = {
    {.id = "Root", .path = "AIRCRAFT/panel.cfg", .windows = u"panel.cfg"_s, .what = "panel file of AIRCRAFT itself"},
    {.id = "Plain", .path = "AIRCRAFT/Plain/panel.cfg", .windows = u"Plain\\panel.cfg"_s, .what = "plain folder"},
    {.id = "Nested", .path = "AIRCRAFT/Nested/panel.cfg", .windows = u"Nested\\panel.cfg"_s, .what = "nested: top"},
    {.id = "NestedDeep", .path = "AIRCRAFT/Nested/Deeper/Deepest/panel.cfg",
     .windows = u"Nested\\Deeper\\Deepest\\panel.cfg"_s, .what = "nested: two levels down"},
    {.id = "DotFolder", .path = "AIRCRAFT/.Hidden/panel.cfg", .windows = u".Hidden\\panel.cfg"_s,
     .what = "dot-named (hidden) folder"},
    {.path = "AIRCRAFT/Hidden2", .kind = Kind::Folder, .dosAttrib = "0x2"},
    {.id = "HiddenFolder", .path = "AIRCRAFT/Hidden2/panel.cfg", .windows = u"Hidden2\\panel.cfg"_s,
     .what = "folder with DOSATTRIB 0x2 (hidden)"},
    {.path = "AIRCRAFT/System4", .kind = Kind::Folder, .dosAttrib = "0x4"},
    {.id = "SystemFolder", .path = "AIRCRAFT/System4/panel.cfg", .windows = u"System4\\panel.cfg"_s,
     .what = "folder with DOSATTRIB 0x4 (system)"},
    {.id = "Colon", .path = "AIRCRAFT/Cessna: 172/panel.cfg", .windows = u"Cessna: 172\\panel.cfg"_s,
     .what = "':' in the folder name"},
    {.id = "ByteFC", .path = "AIRCRAFT/D\xFC" "sseldorf/panel.cfg", .windows = u"D\uFFFDsseldorf\\panel.cfg"_s,
     .what = "byte 0xFC in the folder name"},
    {.id = "TrailingSpaces", .path = "AIRCRAFT/Trail  /panel.cfg", .windows = u"Trail  \\panel.cfg"_s,
     .what = "folder name ending in two spaces"},
    {.id = "SharpS", .path = "AIRCRAFT/Stra\xC3\x9F" "e/panel.cfg", .windows = u"Stra\u00DFe\\panel.cfg"_s,
     .what = "folder name with \u00DF"},
    {.path = "Elsewhere/Hangar/panel.cfg"},
    {.id = "LinkToFolder", .path = "AIRCRAFT/Linked", .kind = Kind::Link, .target = "../Elsewhere/Hangar",
     .windows = u"Linked\\panel.cfg"_s, .what = "link to a folder outside AIRCRAFT"},
    {.id = "HiddenPanel", .path = "AIRCRAFT/HiddenPanel/panel.cfg", .dosAttrib = "0x2",
     .windows = u"HiddenPanel\\panel.cfg"_s, .what = "panel.cfg with DOSATTRIB 0x2 (hidden)"},
    {.id = "UpperCase", .path = "AIRCRAFT/Upper/PANEL.CFG", .windows = u"Upper\\PANEL.CFG"_s,
     .what = "PANEL.CFG alone"},
    {.id = "MixedCase", .path = "AIRCRAFT/Mixed/Panel.cfg", .windows = u"Mixed\\Panel.cfg"_s,
     .what = "Panel.cfg alone"},
    {.id = "TwinsExact", .path = "AIRCRAFT/Twins/panel.cfg", .windows = u"Twins\\panel.cfg"_s,
     .what = "panel.cfg beside PANEL.CFG"},
    {.id = "TwinsUpper", .path = "AIRCRAFT/Twins/PANEL.CFG", .windows = u"Twins\\PANEL.CFG"_s,
     .what = "PANEL.CFG beside panel.cfg: Wine opens panel.cfg only", .deliberate = true},
};

const QString kGaugeFolder = u"C:\\listing\\GAUGES\\"_s;
const QString kGaugePattern = kGaugeFolder + u"*.GAU"_s;
const QString kAircraftFolder = u"C:\\scan\\AIRCRAFT\\"_s;

// What cmd writes (UTF-16LE through /u), in files on drive C: next to the trees.
const QString kGaugeDirOutput = u"C:\\listing\\dir.txt"_s;
const QString kGaugeForOutput = u"C:\\listing\\for.txt"_s;
const QString kPanelDirOutput = u"C:\\scan\\dir.txt"_s;

// ----------------------------------------------------------------------------------------------
// Showing names: everything outside printable ASCII as {U+XXXX}, so U+FFFD, controls and trailing
// spaces can be told apart from what they look like.

std::string shown(const QString &s)
{
    QString out = u"\""_s;
    for (const QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += u"{U+%1}"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0')).toUpper();
    }
    return (out + u'"').toStdString();
}

std::string shownBytes(const QByteArray &bytes)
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

std::string sideBySide(const char *leftTitle, const QStringList &left, const char *rightTitle,
                       const QStringList &right)
{
    std::string out = std::string("     ") + leftTitle;
    out.resize(45, ' ');
    out += std::string(rightTitle) + "\n";
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::string l = i < left.size() ? shown(left[i]) : "-";
        const std::string r = i < right.size() ? shown(right[i]) : "-";
        std::string line = (i + 1 < 10 ? "  " : " ") + std::to_string(i + 1) + "  " + l;
        line.resize(std::max<std::size_t>(line.size() + 1, 45), ' ');
        out += line + r + (l == r ? "" : "   <--") + "\n";
    }
    return out;
}

// Every path of either side, sorted, with the side that has it.
std::string panelTable(const QStringList &wine, const QStringList &dialtrim)
{
    QStringList all = wine + dialtrim;
    all.sort();
    all.removeDuplicates();
    std::string out = "  Wine (dir /s /b /a reaches it) | Dialtrim (the scan opens it)\n";
    for (const QString &path : all) {
        const bool w = wine.contains(path);
        const bool d = dialtrim.contains(path);
        out += std::string("  ") + (w ? "yes" : " - ") + "  " + (d ? "yes" : " - ") + "  " + shown(path)
            + (w == d ? "" : "   <--") + "\n";
    }
    return out;
}

// ----------------------------------------------------------------------------------------------
// The Wine side.

struct WineRun
{
    QString prefix;        // empty when there is none
    QString unavailable;   // why Wine could not be started: the tests skip
    QString failure;       // why the prefix or Wine's answers could not be made: the tests fail
    QString xattrRefused;  // why user.DOSATTRIB could not be set: the rows that need it skip
};

QString findWine64()
{
    const QString inPath = QStandardPaths::findExecutable(u"wine64"_s);
    if (!inPath.isEmpty())
        return inPath;
    // Debian's wine64 package keeps it there; only the wine package puts a command in PATH.
    const QString debian = u"/usr/lib/wine/wine64"_s;
    return QFileInfo(debian).isExecutable() ? debian : QString();
}

QString findWineserver(const QString &wine64)
{
    const QDir dir = QFileInfo(wine64).canonicalPath();
    for (const QString &name : {u"wineserver"_s, u"wineserver64"_s}) {
        if (QFileInfo(dir.filePath(name)).isExecutable())
            return dir.filePath(name);
    }
    return QStandardPaths::findExecutable(u"wineserver"_s);
}

QProcessEnvironment wineEnvironment(const QString &prefix)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"WINEPREFIX"_s, prefix);
    env.insert(u"WINEDEBUG"_s, u"-all"_s);
    // No Mono or Gecko: nothing would install them, and asking for them slows wineboot down.
    env.insert(u"WINEDLLOVERRIDES"_s, u"mscoree,mshtml="_s);
    // Wine decodes host names with the locale's character set; under C or POSIX it drops the high
    // bit of every byte. Dialtrim takes names as UTF-8, so Wine is asked the same way.
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    return env;
}

struct ProcessResult
{
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QString errors; // what the program wrote to stderr, or why it did not run
};

ProcessResult runProcess(const QString &program, const QStringList &arguments, const QString &prefix,
                         int timeoutSeconds)
{
    ProcessResult result;
    QProcess process;
    process.setProcessEnvironment(wineEnvironment(prefix));
    process.setStandardInputFile(QProcess::nullDevice());
    // Into files, not pipes: the wineserver that the program starts outlives it and keeps its
    // descriptors.
    const QString errorFile = prefix + u"/.stderr.txt"_s;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(errorFile);
    process.start(program, arguments);
    result.started = process.waitForStarted();
    if (!result.started) {
        result.errors = process.errorString();
        return result;
    }
    result.finished = process.waitForFinished(timeoutSeconds * 1000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
        result.errors = u"no end after %1 s"_s.arg(timeoutSeconds);
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.finished = false;
        result.errors = u"crashed"_s;
    }
    result.exitCode = process.exitCode();
    QFile errors(errorFile);
    if (errors.open(QIODevice::ReadOnly))
        result.errors += QString::fromUtf8(errors.readAll()).trimmed();
    QFile::remove(errorFile);
    return result;
}

QByteArray hostPath(const WineRun &run, const QString &windowsPath)
{
    // Only for the fixed ASCII paths above.
    QString relative = windowsPath.mid(3);
    relative.replace(u'\\', u'/');
    return QFile::encodeName(run.prefix + u"/drive_c/"_s + relative);
}

std::string errnoText(int error)
{
    return std::strerror(error);
}

// Creates every folder of the path that is missing.
void makeFolders(const QByteArray &path)
{
    for (qsizetype slash = path.indexOf('/', 1); ; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.left(slash);
        if (::mkdir(part.constData(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("mkdir " + shownBytes(part) + ": " + errnoText(errno));
        if (slash < 0)
            return;
    }
}

void layOut(const QByteArray &root, const std::vector<HostEntry> &tree, WineRun &run)
{
    for (const HostEntry &entry : tree) {
        const QByteArray path = root + '/' + entry.path;
        makeFolders(path.left(path.lastIndexOf('/')));
        switch (entry.kind) {
        case Kind::File: {
            const QByteArray content = entry.path.toLower().endsWith("panel.cfg") ? kPanel : QByteArray("GAU");
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, content.constData(), content.size()) == content.size();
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
            if (::symlink(entry.target.constData(), path.constData()) != 0)
                throw std::runtime_error("symlink " + shownBytes(path) + ": " + errnoText(errno));
            break;
        case Kind::Fifo:
            if (::mkfifo(path.constData(), 0644) != 0)
                throw std::runtime_error("mkfifo " + shownBytes(path) + ": " + errnoText(errno));
            break;
        }
        if (!entry.dosAttrib.isEmpty()
            && ::setxattr(path.constData(), "user.DOSATTRIB", entry.dosAttrib.constData(),
                          static_cast<size_t>(entry.dosAttrib.size()), 0) != 0) {
            if (errno != ENOTSUP && errno != EPERM)
                throw std::runtime_error("setxattr " + shownBytes(path) + ": " + errnoText(errno));
            run.xattrRefused = u"the file system under %1 refuses user.* extended attributes (%2)"_s
                                   .arg(run.prefix, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (entry.readOnly && ::chmod(path.constData(), 0444) != 0)
            throw std::runtime_error("chmod " + shownBytes(path) + ": " + errnoText(errno));
    }
}

void runCmd(const QString &wine64, const WineRun &run, const QString &commandLine)
{
    const ProcessResult result = runProcess(wine64, {u"cmd"_s, u"/u"_s, u"/c"_s, commandLine}, run.prefix, 120);
    if (!result.finished)
        throw std::runtime_error("wine64 cmd /c " + commandLine.toStdString() + ": " + result.errors.toStdString());
}

// Lays out both trees and asks Wine about them; the answers stay in files on drive C:.
void askWine(const QString &wine64, WineRun &run)
{
    const QByteArray driveC = QFile::encodeName(run.prefix + u"/drive_c"_s);
    layOut(driveC + "/listing", kGaugeTree, run);
    layOut(driveC + "/scan", kAircraftTree, run);
    // dir sorts what it lists (lstrcmpi, by collation, and qsort is not stable), so it says which
    // names are listed; for runs FindFirstFile/FindNextFile as they come and gives the order.
    runCmd(wine64, run, u"dir /b /a-h-s-d %1 > %2"_s.arg(kGaugePattern, kGaugeDirOutput));
    runCmd(wine64, run, u"for %f in (%1) do @echo [%f]>>%2"_s.arg(kGaugePattern, kGaugeForOutput));
    runCmd(wine64, run, u"dir /s /b /a %1panel.cfg > %2"_s.arg(kAircraftFolder, kPanelDirOutput));
}

WineRun makePrefix()
{
    WineRun run;
    const QString wine64 = findWine64();
    if (wine64.isEmpty()) {
        run.unavailable = u"wine64 not found in PATH nor as /usr/lib/wine/wine64 (package wine64)"_s;
        return run;
    }
    // A disk-backed folder: tmpfs may refuse user.* extended attributes.
    const QString base = qEnvironmentVariable("TMPDIR", u"/var/tmp"_s);
    QTemporaryDir dir(base + u"/dialtrim-wine-XXXXXX"_s);
    if (!dir.isValid()) {
        run.failure = u"cannot make a folder in %1: %2"_s.arg(base, dir.errorString());
        return run;
    }
    dir.setAutoRemove(false);
    run.prefix = dir.path();

    const ProcessResult boot = runProcess(wine64, {u"wineboot"_s, u"--init"_s}, run.prefix, 600);
    if (!boot.finished || boot.exitCode != 0 || !QFileInfo::exists(run.prefix + u"/drive_c"_s)) {
        run.unavailable = u"%1 wineboot --init did not make a prefix (exit code %2): %3"_s
                              .arg(wine64).arg(boot.exitCode).arg(boot.errors);
        return run;
    }
    try {
        askWine(wine64, run);
    } catch (const std::exception &e) {
        run.failure = QString::fromStdString(e.what());
    }
    return run;
}

// Waits for the prefix's wineserver to end by itself (it lingers a few seconds after its last
// client), then removes the folder.
bool removePrefix(const WineRun &run)
{
    if (run.prefix.isEmpty())
        return true;
    const QString wine64 = findWine64();
    const QString wineserver = wine64.isEmpty() ? QString() : findWineserver(wine64);
    if (!wineserver.isEmpty())
        runProcess(wineserver, {u"-w"_s}, run.prefix, 120);
    // By bytes: QDir cannot name the entries that are not UTF-8. Links go, never what they point to.
    const auto removeEntry = [](const char *path, const struct stat *, int, struct FTW *) {
        return ::remove(path);
    };
    return ::nftw(QFile::encodeName(run.prefix).constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS) == 0;
}

// The record that hands a run from the fixture's setup to the tests and the cleanup.
void writeRecord(const QString &file, const WineRun &run)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + file.toStdString());
    const auto line = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            out.write(QByteArray(key) + '=' + value.toUtf8().replace('\n', ' ') + '\n');
    };
    line("prefix", run.prefix);
    line("unavailable", run.unavailable);
    line("failure", run.failure);
    line("xattrRefused", run.xattrRefused);
}

WineRun readRecord(const QString &file)
{
    WineRun run;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        run.failure = u"no record of a Wine prefix at %1 (the setup test did not run)"_s.arg(file);
        return run;
    }
    for (const QByteArray &line : in.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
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
    explicit WineEnvironment(QString record) : m_record(std::move(record)) {}

    void SetUp() override
    {
        g_run = m_record.isEmpty() ? makePrefix() : readRecord(m_record);
    }

    void TearDown() override
    {
        if (m_record.isEmpty() && !removePrefix(g_run))
            std::cerr << "cannot remove " << g_run.prefix.toStdString() << '\n';
    }

private:
    QString m_record; // empty: this process made the prefix and removes it
};

// The lines of a file that cmd wrote with /u; nullopt when there is no such file.
std::optional<QStringList> readCmdOutput(const QString &windowsPath)
{
    QFile file(QFile::decodeName(hostPath(g_run, windowsPath)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    const QString text = utf16(file.readAll());
    QStringList lines = text.split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct Comparison
{
    QStringList wine;
    QStringList dialtrim;
    QString wineProblem;     // Wine's answer could not be read: no comparison
    QString dialtrimFailure; // what Dialtrim threw, if it did; its list holds what came before
};

// Wine's listing: the order of FindFirstFile (for), the names that pass filter 0 (dir /a-h-s-d).
void readWineListing(Comparison &c)
{
    const std::optional<QStringList> listed = readCmdOutput(kGaugeDirOutput);
    const std::optional<QStringList> found = readCmdOutput(kGaugeForOutput);
    if (!listed || !found) {
        c.wineProblem = u"Wine wrote no listing (%1 or %2 missing)"_s.arg(kGaugeDirOutput, kGaugeForOutput);
        return;
    }
    QStringList remaining = *listed;
    for (const QString &line : *found) {
        if (!line.startsWith(u'[' + kGaugeFolder) || !line.endsWith(u']')) {
            c.wineProblem = u"unexpected line from for: %1"_s.arg(QString::fromStdString(shown(line)));
            return;
        }
        const QString name = line.mid(kGaugeFolder.size() + 1).chopped(1);
        if (remaining.removeOne(name))
            c.wine.append(name);
    }
    if (!remaining.isEmpty()) {
        c.wineProblem = u"dir listed names that FindFirstFile (for) did not find: %1"_s.arg(remaining.join(u", "_s));
        return;
    }
    // Wine lists a FIFO as an empty ordinary file; Dialtrim deliberately takes anything that is
    // neither file nor folder for a system entry, which a listing never yields. Wine also matches
    // "*.GAU" against 8.3 short names; Dialtrim matches the long name only, so that a file such as
    // Clock.gau_old is never taken for a gauge and deleted.
    for (const HostEntry &entry : kGaugeTree) {
        if (entry.kind == Kind::Fifo || entry.deliberate)
            c.wine.removeOne(entry.windows);
    }
}

const Comparison &gaugeListing()
{
    static const Comparison comparison = [] {
        Comparison c;
        readWineListing(c);
        try {
            platform::WinFileSystem fs(platform::DriveMap::fromPrefix(g_run.prefix));
            for (QString name = fs.findFirst(kGaugePattern, 0); !name.isEmpty(); name = fs.findNext())
                c.dialtrim.append(name);
        } catch (const platform::PlatformError &e) {
            c.dialtrimFailure = e.message();
        } catch (const std::exception &e) {
            c.dialtrimFailure = QString::fromStdString(e.what());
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
        if (const std::optional<QStringList> reached = readCmdOutput(kPanelDirOutput))
            c.wine = *reached;
        else
            c.wineProblem = u"Wine wrote no answer to dir /s (%1 missing)"_s.arg(kPanelDirOutput);
        // Where a folder holds panel.cfg in two letter cases, Wine opens one; Dialtrim reads both,
        // since a name read in excess can only keep a gauge.
        for (const HostEntry &entry : kAircraftTree) {
            if (entry.deliberate)
                c.wine.append(kAircraftFolder + entry.windows);
        }
        try {
            platform::WinFileSystem fs(platform::DriveMap::fromPrefix(g_run.prefix));
            platform::ScopedFaultHook hook([&c](platform::FileOp op, const QString &path) {
                if (op == platform::FileOp::OpenText)
                    c.dialtrim.append(path);
                return 0;
            });
            GauModule::GaugeList used;
            GauModule::SilentProgress progress;
            GauModule::FindUsedGauges(kAircraftFolder, used, fs, progress);
        } catch (const platform::PlatformError &e) {
            c.dialtrimFailure = e.message();
        } catch (const std::exception &e) {
            c.dialtrimFailure = QString::fromStdString(e.what());
        }
        c.wine.sort();
        c.dialtrim.sort();
        return c;
    }();
    return comparison;
}

std::string failureText(const Comparison &c)
{
    return c.dialtrimFailure.isEmpty() ? std::string() : "Dialtrim failed: " + shown(c.dialtrimFailure) + "\n";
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
        if (!g_run.unavailable.isEmpty())
            GTEST_SKIP() << "Wine cannot be started: " << g_run.unavailable.toStdString();
        ASSERT_TRUE(g_run.failure.isEmpty()) << g_run.failure.toStdString();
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
        if (!GetParam().dosAttrib.isEmpty() && !g_run.xattrRefused.isEmpty())
            GTEST_SKIP() << "no DOSATTRIB row: " << g_run.xattrRefused.toStdString();
    }

    [[nodiscard]] std::string rowText() const
    {
        const HostEntry &row = GetParam();
        std::string text = std::string(row.what) + "\nhost name " + shownBytes(row.path);
        if (!row.dosAttrib.isEmpty())
            text += ", user.DOSATTRIB " + row.dosAttrib.toStdString();
        return text + "\n";
    }
};

// --- the gauge listing ------------------------------------------------------------------------

TEST_F(WineFidelity, GaugeListingIsWinesNameForNameInOrder)
{
    const Comparison &c = gaugeListing();
    ASSERT_TRUE(c.wineProblem.isEmpty()) << c.wineProblem.toStdString();
    EXPECT_TRUE(c.dialtrim == c.wine && c.dialtrimFailure.isEmpty())
        << "Listing of " << kGaugePattern.toStdString() << " with filter 0\n"
        << failureText(c) << sideBySide("Wine", c.wine, "Dialtrim", c.dialtrim);
}

using GaugeNameClass = WineFidelityRow;

TEST_P(GaugeNameClass, ListedAsOftenAsWineListsIt)
{
    const HostEntry &row = GetParam();
    const Comparison &c = gaugeListing();
    ASSERT_TRUE(c.wineProblem.isEmpty()) << c.wineProblem.toStdString();
    EXPECT_EQ(c.dialtrim.count(row.windows), c.wine.count(row.windows))
        << rowText() << "listed name " << shown(row.windows) << "\n"
        << failureText(c) << sideBySide("Wine", c.wine, "Dialtrim", c.dialtrim);
}

INSTANTIATE_TEST_SUITE_P(Gauges, GaugeNameClass, testing::ValuesIn(rowsOf(kGaugeTree)), rowName);

// --- the panel scan ---------------------------------------------------------------------------

TEST_F(WineFidelity, PanelFilesReadAreThoseWineReaches)
{
    const Comparison &c = panelReads();
    ASSERT_TRUE(c.wineProblem.isEmpty()) << c.wineProblem.toStdString();
    const QSet<QString> wine(c.wine.cbegin(), c.wine.cend());
    const QSet<QString> dialtrim(c.dialtrim.cbegin(), c.dialtrim.cend());
    EXPECT_TRUE(wine == dialtrim && c.dialtrimFailure.isEmpty())
        << "Panel files under " << kAircraftFolder.toStdString() << "\n"
        << failureText(c) << panelTable(c.wine, c.dialtrim);
}

using AircraftFolderClass = WineFidelityRow;

TEST_P(AircraftFolderClass, PanelReadIfWineReachesIt)
{
    const HostEntry &row = GetParam();
    const Comparison &c = panelReads();
    ASSERT_TRUE(c.wineProblem.isEmpty()) << c.wineProblem.toStdString();
    const QString path = kAircraftFolder + row.windows;
    EXPECT_EQ(c.dialtrim.contains(path), c.wine.contains(path))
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
            writeRecord(QString::fromLocal8Bit(argv[2]), run);
        } catch (const std::exception &e) {
            std::cerr << e.what() << '\n';
            removePrefix(run);
            return 1;
        }
        if (!run.unavailable.isEmpty())
            std::cout << "Wine cannot be started, its tests will skip: " << run.unavailable.toStdString() << '\n';
        if (!run.failure.isEmpty())
            std::cerr << run.failure.toStdString() << '\n';
        return run.failure.isEmpty() ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--remove-prefix") == 0) {
        const QString record = QString::fromLocal8Bit(argv[2]);
        const WineRun run = readRecord(record);
        const bool removed = removePrefix(run);
        QFile::remove(record);
        if (!removed)
            std::cerr << "cannot remove " << run.prefix.toStdString() << '\n';
        return removed ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    QString record;
    const QByteArray option = "--wine-prefix-record=";
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith(option))
            record = QString::fromLocal8Bit(argv[i] + option.size());
    }
    testing::AddGlobalTestEnvironment(new WineEnvironment(record));
    return RUN_ALL_TESTS();
}
