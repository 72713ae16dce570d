#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/PrefixChoice.h"
#include "platform/wine/PrefixFileSystem.h"
#include "platform/wine/WineRegistry.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/WindowSetup.h"

#include <QApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum ExitCode {
    Done = 0,
    Failed = 1,
    WrongUsage = 2,
};

enum class Request { Window, Help, Version };

struct Options
{
    Request request = Request::Window;
    std::optional<std::string> prefix; // the host's bytes, as given
};

struct UsageError
{
    std::u16string reason;
};

constexpr std::u16string_view kUsage = u"usage: dialtrim [--prefix DIR]\n"
                                       u"       dialtrim --help | --version";

std::variant<Options, UsageError> parseArguments(const std::vector<std::string> &arguments)
{
    constexpr std::string_view prefixOption = "--prefix";
    constexpr std::string_view prefixAssigned = "--prefix=";
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--help") {
            options.request = Request::Help;
            return options;
        }
        if (argument == "--version") {
            options.request = Request::Version;
            return options;
        }
        if (argument == prefixOption || argument.starts_with(prefixAssigned)) {
            if (argument == prefixOption && i + 1 >= arguments.size())
                return UsageError{u"--prefix needs a folder"};
            options.prefix = argument == prefixOption ? arguments[++i] : argument.substr(prefixAssigned.size());
            if (options.prefix->empty())
                return UsageError{u"--prefix needs a folder"};
        } else if (argument.starts_with('-')) {
            return UsageError{u"unknown option " + platform::fromUtf8(argument)};
        } else {
            return UsageError{u"no folder or other argument is taken: " + platform::fromUtf8(argument)};
        }
    }
    return options;
}

std::u16string helpText()
{
    return std::u16string(kUsage)
           + u"\n\n"
             u"Opens Dialtrim's window on a Flight Simulator 98 installation run under Wine: it lists the\n"
             u"gauges that no aircraft panel uses and removes them on request. The window starts at the\n"
             u"installation folder recorded in the Wine prefix's registry.\n"
             u"\n"
           + platform::wine::prefixHelp()
           + u"\n"
             u"  --prefix DIR  the Wine prefix to use: a folder holding system.reg, drive_c or dosdevices\n"
             u"  --help        this text\n"
             u"  --version     the program's name and version\n"
             u"\n"
             u"Exit status: 0 when the window was closed; 1 when it could not start or standard output cannot\n"
             u"be written (the reason on standard error); 2 wrong usage, or a --prefix that is no Wine prefix.\n"
             u"dialtrim-report(1) does the same analysis without a window.\n";
}

// Whether all of it reached standard output; errno says why not.
bool writeOut(std::u16string_view text)
{
    const std::string bytes = platform::toUtf8(text);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    return std::fflush(stdout) == 0 && written;
}

void tell(std::u16string_view message)
{
    std::u16string line = u"dialtrim: ";
    line += message;
    line += u'\n';
    std::fputs(platform::toUtf8(line).c_str(), stderr);
}

std::vector<std::string> argumentsOf(int argc, char *argv[])
{
    return {argv + std::min(argc, 1), argv + argc};
}

[[nodiscard]] int start(int argc, char *argv[])
{
    // Read before any window system is reached, so that --help and the refusals need no display.
    const auto parsed = parseArguments(argumentsOf(argc, argv));
    if (const auto *usage = std::get_if<UsageError>(&parsed)) {
        tell(usage->reason + u'\n' + std::u16string(kUsage));
        return WrongUsage;
    }
    const Options &options = std::get<Options>(parsed);
    if (options.request != Request::Window) {
        if (writeOut(options.request == Request::Help ? helpText() : u"dialtrim " DIALTRIM_VERSION "\n"))
            return Done;
        tell(platform::PlatformError::fromErrno(u"write", u"standard output", errno).message());
        return Failed;
    }
    const std::optional<platform::wine::PrefixChoice> prefix =
        platform::wine::choosePrefixOfThisProcess(options.prefix, tell);
    if (!prefix)
        return WrongUsage;

    // The window takes no command line of its own, so none of it reaches Qt.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(u"Dialtrim"_s);
    QApplication::setApplicationVersion(u"" DIALTRIM_VERSION ""_s);
    // The desktop entry's name (packaging/), so that desktops match the window to its menu entry.
    QApplication::setDesktopFileName(u"invalid.example.dialtrim"_s);
    WindowSetup::useProgramIcon();

    platform::wine::PrefixFileSystem fs(platform::wine::DriveMap::fromPrefix(prefix->folder));
    const platform::wine::WineRegistry registry = platform::wine::WineRegistry::load(fs.driveMap().prefixFolder());
    MainForm mainForm(fs, registry);
    mainForm.load();
    mainForm.show();
    // The program ends when its last window closes; an open About box keeps it running.
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // A closed pipe makes writing fail with EPIPE, reported as such, instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Running out of memory, or any other failure that reaches this far, is a message, not an abort.
    try {
        return start(argc, argv);
    } catch (const std::bad_alloc &) {
        // Told without building a text: there may be no memory for one.
        std::fputs("dialtrim: Not enough memory\n", stderr);
    } catch (const std::exception &error) {
        tell(platform::messageOf(error));
    }
    return Failed;
}
