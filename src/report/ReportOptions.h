#pragma once

#include "ReportPlatform.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace report {

enum class Mode {
    Help,
    Version,
    Analyse,
    Clean,
    Restore,
    Why,
};

// What the command line asks for. Folders are kept as given (see Argument): a Windows path, or a
// host path of any bytes.
struct ReportOptions
{
    Mode mode = Mode::Analyse;
    bool json = false;
    Argument folder; // as given: a Windows path or a host path
    bool yes = false; // --clean asks nothing: --yes must answer its question beforehand
    Argument backup;      // --backup DIR, as given; empty: no backup
    Argument restoreFrom; // --restore DIR, as given
    std::u16string why;   // --why NAME: the gauge name asked about
    std::optional<std::string> place; // the platform's option (Linux: --prefix DIR), as given
};

struct UsageError
{
    std::u16string reason;
};

// The program's arguments without the program name.
[[nodiscard]] std::variant<ReportOptions, UsageError> parseArguments(const std::vector<Argument> &arguments);

[[nodiscard]] std::u16string usageLine();
[[nodiscard]] std::u16string helpText();
[[nodiscard]] std::u16string versionText();

} // namespace report
