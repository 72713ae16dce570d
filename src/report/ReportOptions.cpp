#include "ReportOptions.h"

#include "install/PrefixChoice.h"

using namespace Qt::StringLiterals;

namespace report {

namespace {

// Whether the argument is the option, as "--name" or "--name=VALUE".
[[nodiscard]] bool isOption(const QString &argument, QStringView name)
{
    return argument == name || (argument.startsWith(name) && argument.mid(name.size()).startsWith(u'='));
}

// The option's value: after its "=", else the next argument; none when it is missing or empty.
[[nodiscard]] std::optional<QString> optionValue(const QStringList &arguments, qsizetype &i, QStringView name)
{
    const QString &argument = arguments[i];
    QString value;
    if (argument != name)
        value = argument.mid(name.size() + 1);
    else if (i + 1 < arguments.size())
        value = arguments[++i];
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// The options that take a value: what the value is, the run it chooses if any, where it goes.
struct ValueOption
{
    QStringView name;
    QStringView needs;
    std::optional<Mode> mode;
    void (*keep)(ReportOptions &options, const QString &value);
};

const ValueOption kValueOptions[] = {
    {u"--backup", u"a folder", std::nullopt, [](ReportOptions &o, const QString &v) { o.backup = v; }},
    {u"--restore", u"the backup folder", Mode::Restore, [](ReportOptions &o, const QString &v) { o.restoreFrom = v; }},
    {u"--why", u"a gauge name", Mode::Why, [](ReportOptions &o, const QString &v) { o.why = v; }},
    {u"--prefix", u"a folder", std::nullopt, [](ReportOptions &o, const QString &v) { o.prefix = v; }},
};

[[nodiscard]] const ValueOption *valueOptionOf(const QString &argument)
{
    for (const ValueOption &option : kValueOptions) {
        if (isOption(argument, option.name))
            return &option;
    }
    return nullptr;
}

} // namespace

std::variant<ReportOptions, UsageError> parseArguments(const QStringList &arguments)
{
    ReportOptions options;
    QStringList folders;
    QString modeOption; // the option that chose the mode: one run does one thing
    bool optionsEnded = false;
    const auto chooseMode = [&](Mode mode, const QString &option) -> std::optional<UsageError> {
        if (!modeOption.isEmpty() && modeOption != option)
            return UsageError{modeOption + u" and "_s + option + u" do not go together"_s};
        options.mode = mode;
        modeOption = option;
        return std::nullopt;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u"--"_s)) {
            folders.append(argument);
        } else if (argument == u"--"_s) {
            optionsEnded = true;
        } else if (argument == u"--json"_s) {
            options.json = true;
        } else if (argument == u"--clean"_s) {
            if (auto error = chooseMode(Mode::Clean, argument))
                return *error;
        } else if (argument == u"--yes"_s) {
            options.yes = true;
        } else if (const ValueOption *option = valueOptionOf(argument)) {
            const std::optional<QString> value = optionValue(arguments, i, option->name);
            if (!value)
                return UsageError{option->name.toString() + u" needs "_s + option->needs.toString()};
            if (option->mode) {
                if (auto error = chooseMode(*option->mode, option->name.toString()))
                    return *error;
            }
            option->keep(options, *value);
        } else if (argument == u"--help"_s) {
            options.mode = Mode::Help;
            return options;
        } else if (argument == u"--version"_s) {
            options.mode = Mode::Version;
            return options;
        } else {
            return UsageError{u"unknown option "_s + argument};
        }
    }
    if (options.mode == Mode::Clean && !options.yes)
        return UsageError{u"--clean deletes gauge files and asks nothing: add --yes"_s};
    if (options.mode != Mode::Clean && (options.yes || !options.backup.isEmpty()))
        return UsageError{u"--yes and --backup go with --clean only"_s};
    if (options.mode != Mode::Analyse && options.json)
        return UsageError{u"--json does not go with "_s + modeOption};
    // Deleting needs the folder named; an analysis may take the one the registry records.
    if (folders.isEmpty() && options.mode == Mode::Clean)
        return UsageError{u"--clean needs the FOLDER named"_s};
    if (folders.size() > 1)
        return UsageError{u"more than one FOLDER given"_s};
    options.folder = folders.value(0);
    return options;
}

QString usageLine()
{
    return u"usage: dialtrim-report [--json] [FOLDER] [--prefix DIR]\n"
                          "       dialtrim-report --why NAME [FOLDER] [--prefix DIR]\n"
                          "       dialtrim-report --clean [--backup DIR] --yes FOLDER [--prefix DIR]\n"
                          "       dialtrim-report --restore DIR [FOLDER] [--prefix DIR]\n"
                          "       dialtrim-report --help | --version"_s;
}

QString helpText()
{
    return usageLine() + u"\n\n"
        "Analyses a Flight Simulator 98 installation the way Dialtrim's \"Test\" does and prints the\n"
        "result; the analysis changes no file. --clean deletes (below), --restore copies back.\n"
        "\n"
        "FOLDER is the installation folder, as a Windows path (C:\\FS98) on the drives of the Wine prefix,\n"
        "or as a host path (/home/me/.wine/drive_c/FS98; a relative host path is taken from the current\n"
        "folder, and is refused when that folder no longer exists). A host path is shown as a Windows\n"
        "path through the prefix's drive that covers it; when no drive covers it, drive C: stands for\n"
        "\"/\" and the path is read through that drive alone. Without FOLDER, the installation folder that\n"
        "the simulator's setup recorded in the prefix's registry is analysed.\n"
        "\n"_s
        + install::prefixHelp() + u"\n"
        "Output: every gauge, sorted as Dialtrim's list shows them (unused ones marked \"*\" first), then\n"
        "how much space removing the unused ones frees, then, under a heading of their own, the gauges that\n"
        "panels name but GAUGES lacks, if any.\n"
        "  --json        one JSON object instead: {\"used\": [gauge names the panels use, in the order\n"
        "                found], \"files\": [gauge files in listing order, unused ones marked \"*\"],\n"
        "                \"count\": number of unused gauges (at most 32767), \"space\": the space text,\n"
        "                \"missing\": [the names of \"used\" that no gauge file answers to, in that order],\n"
        "                \"panels\": {each name of \"used\": [the panel files naming it, as Windows\n"
        "                paths, in the order read]}}\n"
        "  --why NAME    instead, the panel files that name the gauge NAME (without \".GAU\", in any letter\n"
        "                case) as Windows paths, one a line, in the order read; when none does, says so\n"
        "                on standard error and exits with 3\n"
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
        "--restore DIR undoes a clean run: every gauge file (*.GAU, any letter case) of DIR (given like\n"
        "FOLDER) that FOLDER's GAUGES lacks is copied back under its name in DIR, and the names copied are\n"
        "printed, one a line. A gauge that GAUGES already holds in any letter case is left as it is and\n"
        "named on standard error. A copy never replaces a file and is on disk before it gets its name. It\n"
        "deletes nothing, so it needs no --yes. DIR must not be the GAUGES folder itself.\n"
        "\n"
        "Exit status: 0 done; 1 the analysis, the clean run or the restore failed (the reason on standard\n"
        "error; nothing on standard output, except the names a restore copied back before it stopped),\n"
        "or standard output could not be written; 2 wrong usage, or a --prefix that is no Wine prefix;\n"
        "3 --why: no panel file names the gauge.\n"_s;
}

QString versionText()
{
    return u"dialtrim-report " DIALTRIM_VERSION "\n"_s;
}

} // namespace report
