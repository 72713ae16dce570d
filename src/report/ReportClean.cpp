/*
 * Runs the clean operation without windows. It opens the installation, sends each progress text
 * straight to standard error through a view whose window calls do nothing, and returns the closing
 * messages that the collecting main window gathered, each on a line of its own.
 */
#include "ReportClean.h"

#include "ReportOptions.h"
#include "ReportTarget.h"
#include "ReportViews.h"

#include "analysis/CleanRun.h"
#include "platform/Text.h"
#include "platform/WinFileSystem.h"

#include <cstdio>

namespace report {

namespace {

// A window's text, as lines of a terminal.
[[nodiscard]] std::u16string asLines(std::u16string_view text)
{
    // The one line feed added after withLineFeeds ends the text's last terminal line.
    return GauModule::withLineFeeds(text) + u'\n';
}

class StderrProgress : public GauModule::ProgressView
{
public:
    void load() override {}
    void showModeless() override {}
    void setText(std::u16string_view text) override
    {
        const std::string bytes = platform::toUtf8(asLines(text));
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        // Flushed after each text so it shows before the run moves on.
        std::fflush(stderr);
    }
    void refresh() override {}
    void hide() override {}
    void unload() override {}
};

} // namespace

std::u16string cleanInstallation(const ReportOptions &options, const ReportPlace &place)
{
    const OpenInstallation installation = openInstallation(options.folder, place, u"clean");
    platform::WinFileSystem &fs = *installation.fs;
    CollectingMain main(installation.folder);
    StderrProgress progress;
    GauModule::MainFields fields;
    // As the backup dialog gives it: no backslash at its end except at a drive's root.
    if (!options.backup.text.empty())
        fields.cPathBackup = givenFolder(options.backup, fs, place, u"back up gauges to");
    // Confirmation::Given stands in for the answer that --yes gave. A PlatformError thrown here
    // leaves the function, and no messages are returned.
    GauModule::runClean(fs, main, progress, fields, GauModule::Confirmation::Given);

    std::u16string out;
    for (const std::u16string &message : main.messages())
        out += asLines(message);
    return out;
}

} // namespace report
