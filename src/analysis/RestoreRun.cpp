#include "RestoreRun.h"

#include "platform/Attributes.h"
#include "platform/ListedFile.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <unordered_map>

namespace GauModule {

namespace {

constexpr std::u16string_view kOperation = u"restore gauges from";
// Whatever GAUGES holds under a name keeps the copy out, a hidden file or a folder too.
constexpr int kEverything = platform::Attr::Directory | platform::Attr::Hidden | platform::Attr::System;

struct BackupGauge
{
    std::u16string name;
    platform::ListedFile file;
};

void checkNotGaugesFolder(platform::WinFileSystem &fs, std::u16string_view gauges, std::u16string_view cPathBackup)
{
    if (fs.folderIdentity(cPathBackup) == fs.folderIdentity(gauges))
        throw platform::PlatformError(kOperation, cPathBackup, u"It is the GAUGES folder itself");
}

// Read to the end first: every later look into GAUGES starts a directory search of its own.
[[nodiscard]] std::vector<BackupGauge> backupGauges(platform::WinFileSystem &fs, std::u16string_view cPathBackup)
{
    std::vector<BackupGauge> gauges;
    for (std::u16string name = fs.findFirst(platform::withTrailingBackslash(cPathBackup) + u"*.GAU", 0); !name.empty();
         name = fs.findNext())
        gauges.push_back({std::move(name), fs.foundFile()});
    return gauges;
}

// The name GAUGES holds in another letter case, or the name itself; empty when it holds none.
[[nodiscard]] std::u16string heldName(platform::WinFileSystem &fs, std::u16string_view gauges, std::u16string_view name)
{
    return fs.findFirst(std::u16string(gauges) += name, kEverything);
}

} // namespace

void restoreGauges(platform::WinFileSystem &fs, std::u16string_view cPathFS98, std::u16string_view cPathBackup,
                   RestoreLog &log)
{
    // One run: GAUGES is read once, and each copy adds to what was read.
    const platform::WinFileSystem::RunScope run(fs);
    const std::u16string gauges = std::u16string(cPathFS98) + u"GAUGES\\";
    checkNotGaugesFolder(fs, gauges, cPathBackup);
    const std::vector<BackupGauge> found = backupGauges(fs, cPathBackup);
    log.backupFiles = static_cast<int>(found.size());

    // Decided for all before the first copy, so that a name GAUGES cannot take stops nothing halfway.
    std::vector<const BackupGauge *> toCopy;
    std::unordered_map<std::u16string, std::u16string> planned; // upper-case name: the backup file that takes it
    for (const BackupGauge &gauge : found) {
        if (!platform::isReachableName(gauge.name))
            throw platform::PlatformError(platform::Operation::Copy, gauges + gauge.name, u"Invalid name");
        std::u16string key = platform::upperName(gauge.name);
        const auto plannedAs = planned.find(key);
        const std::u16string held = plannedAs != planned.end() ? plannedAs->second : heldName(fs, gauges, gauge.name);
        if (!held.empty()) {
            log.skipped.push_back({gauge.name, held});
            continue;
        }
        planned.emplace(std::move(key), gauge.name);
        toCopy.push_back(&gauge);
    }

    for (const BackupGauge *gauge : toCopy) {
        fs.copyFile(gauge->file, gauges + gauge->name);
        log.restored.push_back(gauge->name);
    }
}

} // namespace GauModule
