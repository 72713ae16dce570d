#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace report {

enum class Mode {
    Help,
    Version,
    Analyse,
    Clean,
    Restore,
    Why,
};

// What the command line asks for.
struct ReportOptions
{
    Mode mode = Mode::Analyse;
    bool json = false;
    QString folder; // as given: a Windows path or a host path
    bool yes = false; // --clean asks nothing: --yes must answer its question beforehand
    QString backup;   // --backup DIR, as given; empty: no backup
    QString restoreFrom; // --restore DIR, as given
    QString why;         // --why NAME: the gauge name asked about
    std::optional<QString> prefix; // --prefix DIR, as given
};

struct UsageError
{
    QString reason;
};

// The program's arguments without the program name.
[[nodiscard]] std::variant<ReportOptions, UsageError> parseArguments(const QStringList &arguments);

[[nodiscard]] QString usageLine();
[[nodiscard]] QString helpText();
[[nodiscard]] QString versionText();

} // namespace report
