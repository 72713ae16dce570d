#include "ReportClean.h"

#include "ReportOptions.h"
#include "ReportTarget.h"
#include "ReportViews.h"

#include "analysis/CleanRun.h"
#include "platform/WinFileSystem.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace report {

namespace {

// A window's text, as lines of a terminal.
[[nodiscard]] QString asLines(const QString &text)
{
    return GauModule::withLineFeeds(text) + u'\n';
}

class StderrProgress : public GauModule::ProgressView
{
public:
    void load() override {}
    void showModeless() override {}
    void setText(const QString &text) override
    {
        const QByteArray bytes = asLines(text).toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }
    void refresh() override {}
    void hide() override {}
    void unload() override {}
};

} // namespace

QString cleanInstallation(const ReportOptions &options, const QString &prefixFolder)
{
    const OpenInstallation installation = openInstallation(options.folder, prefixFolder, u"clean"_s);
    platform::WinFileSystem &fs = *installation.fs;
    CollectingMain main(installation.folder);
    StderrProgress progress;
    GauModule::MainFields fields;
    // As the backup dialog gives it: no backslash at its end except at a drive's root.
    if (!options.backup.isEmpty())
        fields.cPathBackup = givenFolder(options.backup, fs, u"back up gauges to"_s);
    GauModule::runClean(fs, main, progress, fields, GauModule::Confirmation::Given);

    QString out;
    for (const QString &message : main.messages())
        out += asLines(message);
    return out;
}

} // namespace report
