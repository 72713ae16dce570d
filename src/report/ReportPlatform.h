#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Registry;
class WinFileSystem;
} // namespace platform

namespace report {

struct ReportTarget;

// What dialtrim-report does differently on each platform. Declared here, defined once for each:
// wine/ on Linux (a Wine prefix), win32/ on Windows. The rest of the program is the same on both
// and calls only these.

// An argument as the program was given it: its bytes, which name a host path (on Linux the host's
// bytes, which need not be UTF-8; on Windows UTF-8 made from the wide command line), and its text,
// which names everything else. Linux reads the text as the program always has: a byte-order mark
// at the start dropped, each byte of an ill-formed UTF-8 sequence one U+FFFD.
struct Argument
{
    std::string bytes;
    std::u16string text;
};

// The program's arguments, without the program's name.
[[nodiscard]] std::vector<Argument> commandLineArguments(int argc, char *argv[]);

// Called first: standard output and standard error carry the program's bytes as they are (UTF-8,
// "\n" alone at a line's end), whatever the platform's streams would make of them.
void prepareStandardStreams();

// A value option only this platform has (Linux: "--prefix DIR", the Wine prefix), given as the
// others are: "--name VALUE" or "--name=VALUE".
struct PlatformOption
{
    std::string_view name;
    std::u16string_view needs; // what the value is, for "--prefix needs a folder"
};
[[nodiscard]] std::optional<PlatformOption> platformOption();

// The parts of the usage and help texts that speak of the platform.
struct PlatformHelp
{
    std::u16string_view usageTail; // the end of each usage line that reads an installation
    std::u16string folders;        // paragraphs: how FOLDER is given, where installations are found
    std::u16string_view option;    // the help line of the platform's option
    std::u16string_view wrongUsage; // what else exit status 2 stands for
};
[[nodiscard]] PlatformHelp platformHelp();

// Where a run finds its installation: on Linux a Wine prefix, its drives and its registry; on
// Windows the machine itself.
class ReportPlace
{
public:
    using Tell = std::function<void(std::u16string_view)>;

    // Chosen at start from the platform option's value, as given, and the process's surroundings.
    // Notes on the choice, or why the value names no place, go to `tell`; nullopt after such a
    // failure, which is wrong usage.
    [[nodiscard]] static std::optional<ReportPlace> choose(const std::optional<std::string> &option, const Tell &tell);

    // The registry in which the simulator's setup records its folder, and how a failure names it.
    [[nodiscard]] std::unique_ptr<platform::Registry> registry() const;
    [[nodiscard]] std::u16string registryName() const;
    // A file system to read Windows paths ("C:\FS98") through.
    [[nodiscard]] std::unique_ptr<platform::WinFileSystem> fileSystem() const;
    // A folder given otherwise (Linux: a host path), with the file system it is read through. A
    // relative one is taken from the current folder. A failure names the operation "open".
    [[nodiscard]] ReportTarget hostFolder(const Argument &given) const;
    // The same for a folder named beside FOLDER, read through FOLDER's file system `fs` (one that
    // fileSystem() or hostFolder() made): the folder as a Windows path. A failure names `operation`.
    [[nodiscard]] std::u16string hostFolderIn(const Argument &given, const platform::WinFileSystem &fs,
                                              std::u16string_view operation) const;

private:
    explicit ReportPlace(std::string folder) : m_folder(std::move(folder)) {}

    std::string m_folder; // Linux: the Wine prefix's folder
};

} // namespace report
