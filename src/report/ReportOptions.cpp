#include "ReportOptions.h"

namespace report {

std::variant<ReportOptions, UsageError> parseArguments(const QStringList &arguments)
{
    ReportOptions options;
    QStringList folders;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            folders.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--help")) {
            options.mode = Mode::Help;
            return options;
        } else {
            return UsageError{QStringLiteral("unknown option ") + argument};
        }
    }
    if (folders.size() != 1)
        return UsageError{folders.isEmpty() ? QStringLiteral("no FOLDER given") : QStringLiteral("more than one FOLDER given")};
    options.folder = folders.first();
    return options;
}

QString usageLine()
{
    return QStringLiteral("usage: dialtrim-report [--json] FOLDER");
}

QString helpText()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Analyses a Flight Simulator 98 installation the way Dialtrim's \"Test\" does and prints the\n"
        "result. No file is changed.\n"
        "\n"
        "FOLDER is the installation folder, as a Windows path (C:\\FS98) on the drives of the Wine prefix\n"
        "named by WINEPREFIX (else ~/.wine), or as a host path (/home/me/.wine/drive_c/FS98; a relative\n"
        "host path is taken from the current folder). A host path is shown as a Windows path through the\n"
        "prefix's drive that covers it; when no drive covers it, drive C: stands for \"/\" and the path is\n"
        "read through that drive alone.\n"
        "\n"
        "Output: every gauge, sorted as Dialtrim's list shows them (unused ones marked \"*\" first), then\n"
        "how much space removing the unused ones frees.\n"
        "  --json   one JSON object instead: {\"used\": [gauge names the panels use, in the order found],\n"
        "           \"files\": [gauge files in listing order, unused ones marked \"*\"], \"count\": number\n"
        "           of unused gauges (at most 32767), \"space\": the space text}\n"
        "  --help   this text\n"
        "\n"
        "Exit status: 0 done; 1 the analysis failed (the reason on standard error, nothing on standard\n"
        "output); 2 wrong usage.\n");
}

} // namespace report
