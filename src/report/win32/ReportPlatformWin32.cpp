// dialtrim-report on Windows: installations on the machine's own drives, its registry, folders
// given as Windows paths.

#include "ReportPlatform.h"
#include "ReportTarget.h"

#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/WinPaths.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Path.h"
#include "platform/win32/Win32Registry.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace report {

namespace {

// The folder as a full Windows path by the file system's own rules: a path without drive is on
// the current drive, a relative one below the current folder. A network path has no drive to read
// it through.
[[nodiscard]] std::u16string absoluteFolder(const Argument &given, std::u16string_view operation)
{
    const std::u16string_view text = given.text;
    if (text.size() >= 2 && platform::isPathSeparator(text[0]) && platform::isPathSeparator(text[1]))
        throw platform::PlatformError(operation, text, u"A network path has no drive letter; map it to a drive");
    return platform::win32::parsePath(text, {operation, text}).windows();
}

} // namespace

std::vector<Argument> commandLineArguments(int, char *[])
{
    // The wide command line: the C runtime's argv holds the ANSI code page's guesses.
    std::vector<Argument> arguments;
    int count = 0;
    wchar_t **words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words)
        return arguments;
    for (int i = 1; i < count; ++i) {
        std::u16string text = platform::win32::fromWide(words[i]);
        std::string bytes = platform::toUtf8(text);
        arguments.push_back({std::move(bytes), std::move(text)});
    }
    ::LocalFree(words);
    return arguments;
}

void prepareStandardStreams()
{
    // Binary: the C runtime's text mode would write "\r\n" for each "\n".
    (void)_setmode(_fileno(stdout), _O_BINARY);
    (void)_setmode(_fileno(stderr), _O_BINARY);
}

std::optional<PlatformOption> platformOption()
{
    return std::nullopt;
}

PlatformHelp platformHelp()
{
    return {u"",
            u"FOLDER is the installation folder, as a Windows path (C:\\FS98); a path without a drive is taken\n"
            u"on the current drive, a relative one from the current folder. Without FOLDER, the installation\n"
            u"folder that the simulator's setup recorded in the registry is analysed.\n"
            u"\n",
            u"", u""};
}

std::optional<ReportPlace> ReportPlace::choose(const std::optional<std::string> &, const Tell &)
{
    return ReportPlace(std::string());
}

std::unique_ptr<platform::Registry> ReportPlace::registry() const
{
    return std::make_unique<platform::win32::Win32Registry>();
}

std::u16string ReportPlace::registryName() const
{
    return u"the registry";
}

std::unique_ptr<platform::WinFileSystem> ReportPlace::fileSystem() const
{
    return std::make_unique<platform::win32::Win32FileSystem>();
}

ReportTarget ReportPlace::hostFolder(const Argument &given) const
{
    return {fileSystem(), absoluteFolder(given, u"open")};
}

std::u16string ReportPlace::hostFolderIn(const Argument &given, const platform::WinFileSystem &,
                                         std::u16string_view operation) const
{
    return absoluteFolder(given, operation);
}

} // namespace report
