#include "install/PrefixChoice.h"
#include "platform/DriveMap.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "ui/MainForm.h"
#include "ui/WindowSetup.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <variant>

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
    std::optional<QString> prefix;
};

struct UsageError
{
    QString reason;
};

const QString kUsage = u"usage: dialtrim [--prefix DIR]\n"
                       u"       dialtrim --help | --version"_s;

std::variant<Options, UsageError> parseArguments(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == u"--help"_s) {
            options.request = Request::Help;
            return options;
        }
        if (argument == u"--version"_s) {
            options.request = Request::Version;
            return options;
        }
        if (argument == u"--prefix"_s || argument.startsWith(u"--prefix="_s)) {
            if (argument == u"--prefix"_s && i + 1 >= arguments.size())
                return UsageError{u"--prefix needs a folder"_s};
            options.prefix = argument == u"--prefix"_s ? arguments[++i] : argument.mid(9);
            if (options.prefix->isEmpty())
                return UsageError{u"--prefix needs a folder"_s};
        } else if (argument.startsWith(u'-')) {
            return UsageError{u"unknown option "_s + argument};
        } else {
            return UsageError{u"no folder or other argument is taken: "_s + argument};
        }
    }
    return options;
}

QString helpText()
{
    return kUsage + u"\n\n"
                    u"Opens Dialtrim's window on a Flight Simulator 98 installation run under Wine: it lists the\n"
                    u"gauges that no aircraft panel uses and removes them on request. The window starts at the\n"
                    u"installation folder recorded in the Wine prefix's registry.\n"
                    u"\n"_s
        + install::prefixHelp()
        + u"\n"
          u"  --prefix DIR  the Wine prefix to use: a folder holding system.reg, drive_c or dosdevices\n"
          u"  --help        this text\n"
          u"  --version     the program's name and version\n"
          u"\n"
          u"Exit status: 0 when the window was closed; 1 when it could not start or standard output cannot\n"
          u"be written (the reason on standard error); 2 wrong usage, or a --prefix that is no Wine prefix.\n"
          u"dialtrim-report(1) does the same analysis without a window.\n"_s;
}

// Whether all of it reached standard output; errno says why not.
bool writeOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stdout) == size;
    return std::fflush(stdout) == 0 && written;
}

void tell(const QString &message)
{
    std::fputs((u"dialtrim: "_s + message + u'\n').toUtf8().constData(), stderr);
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

[[nodiscard]] int start(int argc, char *argv[])
{
    // Read before any window system is reached, so that --help and the refusals need no display.
    const auto parsed = parseArguments(argumentsOf(argc, argv));
    if (const auto *usage = std::get_if<UsageError>(&parsed)) {
        tell(usage->reason + u'\n' + kUsage);
        return WrongUsage;
    }
    const Options &options = std::get<Options>(parsed);
    if (options.request != Request::Window) {
        if (writeOut(options.request == Request::Help ? helpText() : u"dialtrim " DIALTRIM_VERSION "\n"_s))
            return Done;
        tell(platform::PlatformError::fromErrno(u"write"_s, u"standard output"_s, errno).message());
        return Failed;
    }
    const std::optional<install::PrefixChoice> prefix = install::choosePrefixOfThisProcess(options.prefix, tell);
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

    platform::WinFileSystem fs(platform::DriveMap::fromPrefix(prefix->folder));
    MainForm mainForm(fs);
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
    } catch (const platform::PlatformError &error) {
        tell(error.message());
    } catch (const std::exception &error) {
        tell(QString::fromLocal8Bit(error.what()));
    }
    return Failed;
}
