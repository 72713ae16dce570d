// dialtrim-report on Linux: installations in a Wine prefix, folders also given as host paths.

#include "ReportPlatform.h"
#include "ReportTarget.h"

#include "platform/PlatformError.h"
#include "platform/Text.h"
#include "platform/wine/DriveMap.h"
#include "platform/wine/HostPath.h"
#include "platform/wine/PrefixChoice.h"
#include "platform/wine/PrefixFileSystem.h"
#include "platform/wine/WineRegistry.h"

#include <string_view>
#include <vector>

namespace report {

namespace {

using platform::wine::DriveMap;
using platform::wine::PrefixFileSystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Host bytes (an argument, a host path) as text, read as the program has always read its
// arguments: UTF-8 after a byte-order mark at the start, each byte of an ill-formed sequence one
// U+FFFD.
[[nodiscard]] std::u16string hostText(std::string_view bytes)
{
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    return platform::fromUtf8(bytes);
}

// A host path made absolute and clean. A relative one while the current folder is gone is a
// failure, with `operation` for its message: it must never be taken from "/" instead.
[[nodiscard]] std::string absoluteHostFolder(const Argument &given, std::u16string_view operation)
{
    return platform::wine::requireAbsoluteHostPath(given.bytes, operation, given.text);
}

} // namespace

std::vector<Argument> commandLineArguments(int argc, char *argv[])
{
    std::vector<Argument> arguments;
    for (int i = 1; i < argc; ++i) {
        std::string bytes(argv[i]);
        std::u16string text = hostText(bytes);
        arguments.push_back({std::move(bytes), std::move(text)});
    }
    return arguments;
}

void prepareStandardStreams()
{
    // Linux's streams pass bytes through as they are.
}

std::optional<PlatformOption> platformOption()
{
    return PlatformOption{"--prefix", u"a folder"};
}

PlatformHelp platformHelp()
{
    return {u" [--prefix DIR]",
            u"FOLDER is the installation folder, as a Windows path (C:\\FS98) on the drives of the Wine prefix,\n"
            u"or as a host path (/home/me/.wine/drive_c/FS98; a relative host path is taken from the current\n"
            u"folder, and is refused when that folder no longer exists). A host path is shown as a Windows\n"
            u"path through the prefix's drive that covers it; when no drive covers it, drive C: stands for\n"
            u"\"/\" and the path is read through that drive alone. Without FOLDER, the installation folder that\n"
            u"the simulator's setup recorded in the prefix's registry is analysed.\n"
            u"\n"
                + platform::wine::prefixHelp() + u"\n",
            u"  --prefix DIR  the Wine prefix to use: a folder holding system.reg, drive_c or dosdevices\n",
            u", or a --prefix that is no Wine prefix"};
}

std::optional<ReportPlace> ReportPlace::choose(const std::optional<std::string> &option, const Tell &tell)
{
    std::optional<platform::wine::PrefixChoice> prefix = platform::wine::choosePrefixOfThisProcess(option, tell);
    if (!prefix)
        return std::nullopt;
    return ReportPlace(std::move(prefix->folder));
}

std::unique_ptr<platform::Registry> ReportPlace::registry() const
{
    return std::make_unique<platform::wine::WineRegistry>(platform::wine::WineRegistry::load(m_folder));
}

std::u16string ReportPlace::registryName() const
{
    return hostText(m_folder) + u"/system.reg";
}

std::unique_ptr<platform::WinFileSystem> ReportPlace::fileSystem() const
{
    return std::make_unique<PrefixFileSystem>(DriveMap::fromPrefix(m_folder));
}

ReportTarget ReportPlace::hostFolder(const Argument &given) const
{
    const std::string host = absoluteHostFolder(given, u"open");
    DriveMap drives = DriveMap::fromPrefix(m_folder);
    if (std::optional<std::u16string> windows = drives.toWindowsPath(host))
        return {std::make_unique<PrefixFileSystem>(std::move(drives)), std::move(*windows)};
    DriveMap root = DriveMap::singleRoot();
    std::optional<std::u16string> windows = root.toWindowsPath(host);
    // Never fall back on another folder: a clean run would act on it.
    if (!windows)
        throw platform::PlatformError(u"open", hostText(host), u"The folder cannot be named as a Windows path");
    return {std::make_unique<PrefixFileSystem>(std::move(root)), std::move(*windows)};
}

std::u16string ReportPlace::hostFolderIn(const Argument &given, const platform::WinFileSystem &fs,
                                         std::u16string_view operation) const
{
    // The file systems of this program are all made above.
    const DriveMap &drives = dynamic_cast<const PrefixFileSystem &>(fs).driveMap();
    std::optional<std::u16string> windows = drives.toWindowsPath(absoluteHostFolder(given, operation));
    if (!windows)
        throw platform::PlatformError(operation, given.text, u"No drive of the Wine prefix holds this folder");
    return std::move(*windows);
}

} // namespace report
