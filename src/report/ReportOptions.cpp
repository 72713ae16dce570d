#include "ReportOptions.h"

#include "install/PrefixChoice.h"

namespace report {

std::variant<ReportOptions, UsageError> parseArguments(const QStringList &arguments)
{
    ReportOptions options;
    QStringList folders;
    bool optionsEnded = false;
    bool backupGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            folders.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--clean")) {
            options.mode = Mode::Clean;
        } else if (argument == QLatin1String("--yes")) {
            options.yes = true;
        } else if (argument == QLatin1String("--backup") || argument.startsWith(QLatin1String("--backup="))) {
            if (argument == QLatin1String("--backup") && i + 1 >= arguments.size())
                return UsageError{QStringLiteral("--backup needs a folder")};
            options.backup = argument == QLatin1String("--backup") ? arguments[++i] : argument.mid(9);
            backupGiven = true;
            if (options.backup.isEmpty())
                return UsageError{QStringLiteral("--backup needs a folder")};
        } else if (argument == QLatin1String("--prefix") || argument.startsWith(QLatin1String("--prefix="))) {
            if (argument == QLatin1String("--prefix") && i + 1 >= arguments.size())
                return UsageError{QStringLiteral("--prefix needs a folder")};
            options.prefix = argument == QLatin1String("--prefix") ? arguments[++i] : argument.mid(9);
            if (options.prefix->isEmpty())
                return UsageError{QStringLiteral("--prefix needs a folder")};
        } else if (argument == QLatin1String("--help")) {
            options.mode = Mode::Help;
            return options;
        } else if (argument == QLatin1String("--version")) {
            options.mode = Mode::Version;
            return options;
        } else {
            return UsageError{QStringLiteral("unknown option ") + argument};
        }
    }
    if (options.mode == Mode::Clean && !options.yes)
        return UsageError{QStringLiteral("--clean deletes gauge files and asks nothing: add --yes")};
    if (options.mode != Mode::Clean && (options.yes || backupGiven))
        return UsageError{QStringLiteral("--yes and --backup go with --clean only")};
    if (options.mode == Mode::Clean && options.json)
        return UsageError{QStringLiteral("--json does not go with --clean")};
    // Deleting needs the folder named; an analysis may take the one the registry records.
    if (folders.isEmpty() && options.mode == Mode::Clean)
        return UsageError{QStringLiteral("--clean needs the FOLDER named")};
    if (folders.size() > 1)
        return UsageError{QStringLiteral("more than one FOLDER given")};
    options.folder = folders.value(0);
    return options;
}

QString usageLine()
{
    return QStringLiteral("usage: dialtrim-report [--json] [FOLDER] [--prefix DIR]\n"
                          "       dialtrim-report --clean [--backup DIR] --yes FOLDER [--prefix DIR]\n"
                          "       dialtrim-report --help | --version");
}

QString helpText()
{
    return usageLine() + QStringLiteral(
        "\n\n"
        "Analyses a Flight Simulator 98 installation the way Dialtrim's \"Test\" does and prints the\n"
        "result. No file is changed.\n"
        "\n"
        "FOLDER is the installation folder, as a Windows path (C:\\FS98) on the drives of the Wine prefix,\n"
        "or as a host path (/home/me/.wine/drive_c/FS98; a relative host path is taken from the current\n"
        "folder, and is refused when that folder no longer exists). A host path is shown as a Windows\n"
        "path through the prefix's drive that covers it; when no drive covers it, drive C: stands for\n"
        "\"/\" and the path is read through that drive alone. Without FOLDER, the installation folder that\n"
        "the simulator's setup recorded in the prefix's registry is analysed.\n"
        "\n")
        + install::prefixHelp() + QStringLiteral(
        "\n"
        "Output: every gauge, sorted as Dialtrim's list shows them (unused ones marked \"*\" first), then\n"
        "how much space removing the unused ones frees.\n"
        "  --json        one JSON object instead: {\"used\": [gauge names the panels use, in the order\n"
        "                found], \"files\": [gauge files in listing order, unused ones marked \"*\"],\n"
        "                \"count\": number of unused gauges (at most 32767), \"space\": the space text}\n"
        "  --prefix DIR  the Wine prefix to use: a folder holding system.reg, drive_c or dosdevices\n"
        "  --help        this text\n"
        "  --version     the program's name and version\n"
        "\n"
        "--clean does what Dialtrim's \"Clean now!!!\" does, without asking: it analyses FOLDER afresh and\n"
        "deletes every unused gauge file. --yes is required. With --backup DIR (given like FOLDER) every\n"
        "unused gauge is first copied into DIR as its name followed by \".GAU\"; nothing is deleted unless\n"
        "every copy was made, and a file already in DIR is never replaced: the run stops before copying\n"
        "anything if DIR already holds one of the names, or is the GAUGES folder itself. Progress goes to\n"
        "standard error, the closing message to standard output.\n"
        "\n"
        "Exit status: 0 done; 1 the analysis or the clean run failed (the reason on standard error,\n"
        "nothing on standard output), or standard output could not be written; 2 wrong usage, or a\n"
        "--prefix that is no Wine prefix.\n");
}

QString versionText()
{
    return QStringLiteral("dialtrim-report " DIALTRIM_VERSION "\n");
}

} // namespace report
