/*
 * Turns the command line into ReportOptions or a UsageError. parseArguments reads the arguments
 * once. Plain words, and every word after "--", are candidates for FOLDER; flags set fields; an
 * option that takes a value is found in kValueOptions or is the platform's own option, and its
 * keep function stores the value. Options that choose a mode go through chooseMode, which rejects
 * a second, different one. After the loop, the rules on how options combine are checked in a fixed
 * order, so the first broken rule is the one reported.
 */
#include "ReportOptions.h"

#include "ReportPlatform.h"

#include "platform/Text.h"

#include <string_view>
#include <utility>

namespace report {

namespace {

// Whether the argument is the option, as "--name" or "--name=VALUE".
[[nodiscard]] bool isOption(std::u16string_view argument, std::u16string_view name)
{
    // A prefix counts only when "=" follows it: "--why=x" is the option "--why", "--whyx" is not.
    return argument == name || (argument.starts_with(name) && argument.substr(name.size()).starts_with(u'='));
}

// The option's value: after its "=", else the next argument; none when it is missing or empty. The
// option's name is ASCII, so its "=" is the first one in the bytes as in the text.
[[nodiscard]] std::optional<Argument> optionValue(const std::vector<Argument> &arguments, std::size_t &i,
                                                  std::u16string_view name)
{
    const Argument &argument = arguments[i];
    Argument value;
    // The text differs from the name only when isOption found "=" after it. The value is whatever
    // follows the first "=", in the bytes as in the text: for "--why=a=b" it is "a=b".
    if (argument.text != name)
        value = {argument.bytes.substr(argument.bytes.find('=') + 1), argument.text.substr(name.size() + 1)};
    else if (i + 1 < arguments.size())
        value = arguments[++i];
    // "--backup=" and a "--backup" with nothing after it both give no value, so the caller reports
    // what the option needs.
    if (value.text.empty())
        return std::nullopt;
    return value;
}

// The options that take a value: what the value is, the run it chooses if any, where it goes.
struct ValueOption
{
    std::u16string name;
    std::u16string_view needs;
    std::optional<Mode> mode;
    // Stores the parsed value into the options; the lambdas in the table capture nothing, so they
    // fit this function pointer.
    void (*keep)(ReportOptions &options, Argument value);
};

// Only --restore and --why choose a mode; --backup just stores its folder, and after parsing it is
// checked to go with --clean.
const ValueOption kValueOptions[] = {
    {u"--backup", u"a folder", std::nullopt, [](ReportOptions &o, Argument v) { o.backup = std::move(v); }},
    {u"--restore", u"the backup folder", Mode::Restore, [](ReportOptions &o, Argument v) { o.restoreFrom = std::move(v); }},
    {u"--why", u"a gauge name", Mode::Why, [](ReportOptions &o, Argument v) { o.why = std::move(v.text); }},
};

[[nodiscard]] std::optional<ValueOption> valueOptionOf(std::u16string_view argument)
{
    for (const ValueOption &option : kValueOptions) {
        if (isOption(argument, option.name))
            return option;
    }
    // The platform option is looked for only when no table entry matched. Its Latin-1 name is made
    // into text; it chooses no mode and keeps only the value's bytes.
    const std::optional<PlatformOption> option = platformOption();
    if (!option)
        return std::nullopt;
    std::u16string name = platform::fromLatin1(option->name);
    if (!isOption(argument, name))
        return std::nullopt;
    return ValueOption{std::move(name), option->needs, std::nullopt,
                       [](ReportOptions &o, Argument v) { o.place = std::move(v.bytes); }};
}

} // namespace

std::variant<ReportOptions, UsageError> parseArguments(const std::vector<Argument> &arguments)
{
    ReportOptions options;
    std::vector<Argument> folders;
    std::u16string modeOption; // the option that chose the mode: one run does one thing
    bool optionsEnded = false;
    // Repeating an option is allowed: "--why a --why b" stays in Why and keeps the later name.
    // "--clean --why x" fails with "--clean and --why do not go together".
    const auto chooseMode = [&](Mode mode, std::u16string_view option) -> std::optional<UsageError> {
        if (!modeOption.empty() && modeOption != option)
            return UsageError{modeOption + u" and " + std::u16string(option) + u" do not go together"};
        options.mode = mode;
        modeOption = option;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string &argument = arguments[i].text;
        // Anything that does not start with "--", such as "-x" or a lone "-", is taken as a
        // folder.
        if (optionsEnded || !argument.starts_with(u"--")) {
            folders.push_back(arguments[i]);
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--json") {
            options.json = true;
        } else if (argument == u"--clean") {
            if (auto error = chooseMode(Mode::Clean, argument))
                return *error;
        } else if (argument == u"--yes") {
            options.yes = true;
        } else if (const std::optional<ValueOption> option = valueOptionOf(argument)) {
            std::optional<Argument> value = optionValue(arguments, i, option->name);
            if (!value)
                return UsageError{option->name + u" needs " + std::u16string(option->needs)};
            if (option->mode) {
                if (auto error = chooseMode(*option->mode, option->name))
                    return *error;
            }
            option->keep(options, std::move(*value));
        } else if (argument == u"--help") {
            // --help and --version return at once: later arguments, even wrong ones, are not
            // examined, while an error in an earlier argument has already been returned.
            options.mode = Mode::Help;
            return options;
        } else if (argument == u"--version") {
            options.mode = Mode::Version;
            return options;
        } else {
            return UsageError{u"unknown option " + argument};
        }
    }
    // "--clean" without "--yes" fails here; "--yes" without "--clean" fails at the next check.
    if (options.mode == Mode::Clean && !options.yes)
        return UsageError{u"--clean deletes gauge files and asks nothing: add --yes"};
    // --backup outside --clean is refused in every other mode, --restore included.
    if (options.mode != Mode::Clean && (options.yes || !options.backup.text.empty()))
        return UsageError{u"--yes and --backup go with --clean only"};
    // Help and Version have returned already, so in any other mode than Analyse modeOption names
    // the option that chose it: "--json --why x" gives "--json does not go with --why".
    if (options.mode != Mode::Analyse && options.json)
        return UsageError{u"--json does not go with " + modeOption};
    // Deleting needs the folder named; an analysis may take the one the registry records.
    if (folders.empty() && options.mode == Mode::Clean)
        return UsageError{u"--clean needs the FOLDER named"};
    // Checked after the mode rules, so a wrong combination is reported before a second FOLDER is.
    if (folders.size() > 1)
        return UsageError{u"more than one FOLDER given"};
    // With no folder given, folder stays an empty Argument, which analysis, --why and --restore
    // accept.
    if (!folders.empty())
        options.folder = std::move(folders.front());
    return options;
}

std::u16string usageLine()
{
    const std::u16string tail(platformHelp().usageTail);
    // The platform's tail follows every usage form except --help and --version.
    return u"usage: dialtrim-report [--json] [FOLDER]" + tail + u"\n"
           u"       dialtrim-report --why NAME [FOLDER]" + tail + u"\n"
           u"       dialtrim-report --clean [--backup DIR] --yes FOLDER" + tail + u"\n"
           u"       dialtrim-report --restore DIR [FOLDER]" + tail + u"\n"
           u"       dialtrim-report --help | --version";
}

std::u16string helpText()
{
    const PlatformHelp platform = platformHelp();
    return usageLine() + u"\n\n"
        u"Analyses a Flight Simulator 98 installation the way Dialtrim's \"Test\" does and prints the\n"
        u"result; the analysis changes no file. --clean deletes (below), --restore copies back.\n"
        u"\n"
        + platform.folders +
        u"Output: every gauge, sorted as Dialtrim's list shows them (unused ones marked \"*\" first), then\n"
        u"how much space removing the unused ones frees, then, under a heading of their own, the gauges that\n"
        u"panels name but GAUGES lacks, if any.\n"
        u"  --json        one JSON object instead: {\"used\": [gauge names the panels use, in the order\n"
        u"                found], \"files\": [gauge files in listing order, unused ones marked \"*\"],\n"
        u"                \"count\": number of unused gauges (at most 32767), \"space\": the space text,\n"
        u"                \"missing\": [the names of \"used\" that no gauge file answers to, in that order],\n"
        u"                \"panels\": {each name of \"used\": [the panel files naming it, as Windows\n"
        u"                paths, in the order read]}}\n"
        u"  --why NAME    instead, the panel files that name the gauge NAME (without \".GAU\", in any letter\n"
        u"                case) as Windows paths, one a line, in the order read; when none does, says so\n"
        u"                on standard error and exits with 3\n"
        + std::u16string(platform.option) +
        u"  --help        this text\n"
        u"  --version     the program's name and version\n"
        u"\n"
        u"--clean does what Dialtrim's \"Clean now!!!\" does, without asking: it analyses FOLDER afresh and\n"
        u"deletes every unused gauge file. --yes is required. With --backup DIR (given like FOLDER) every\n"
        u"unused gauge is first copied into DIR as its name followed by \".GAU\"; nothing is deleted unless\n"
        u"every copy was made, and a file already in DIR is never replaced: the run stops before copying\n"
        u"anything if DIR already holds one of the names, or is the GAUGES folder itself. Progress goes to\n"
        u"standard error, the closing message to standard output.\n"
        u"\n"
        u"--restore DIR undoes a clean run: every gauge file (*.GAU, any letter case) of DIR (given like\n"
        u"FOLDER) that FOLDER's GAUGES lacks is copied back under its name in DIR, and the names copied are\n"
        u"printed, one a line. A gauge that GAUGES already holds in any letter case is left as it is and\n"
        u"named on standard error. A copy never replaces a file and is on disk before it gets its name. It\n"
        u"deletes nothing, so it needs no --yes. DIR must not be the GAUGES folder itself.\n"
        u"\n"
        u"Exit status: 0 done; 1 the analysis, the clean run or the restore failed (the reason on standard\n"
        u"error; nothing on standard output, except the names a restore copied back before it stopped),\n"
        u"or standard output could not be written; 2 wrong usage"
        + std::u16string(platform.wrongUsage) + u";\n"
        u"3 --why: no panel file names the gauge.\n";
}

std::u16string versionText()
{
    // DIALTRIM_VERSION is joined to the u"" literal by adjacent-literal concatenation, so it must
    // be an unprefixed string literal.
    return u"dialtrim-report " DIALTRIM_VERSION "\n";
}

} // namespace report
