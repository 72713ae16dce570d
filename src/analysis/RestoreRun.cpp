#include "RestoreRun.h"

#include "platform/ListedFile.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

#include <unordered_map>

namespace GauModule {

namespace {

constexpr std::u16string_view kOperation = u"restore gauges from";

// Upper-case name: the name GAUGES holds it under, in its own letter case.
using HeldNames = std::unordered_map<std::u16string, std::u16string>;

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

// Whatever GAUGES holds under a name keeps the copy out: a hidden file, a folder, a dangling link or
// a pipe too. Where several names share an upper-case form, the first in listing order stands.
[[nodiscard]] HeldNames heldNames(platform::WinFileSystem &fs, std::u16string_view gauges)
{
    std::vector<std::u16string> names = fs.allNames(gauges);
    HeldNames held;
    held.reserve(names.size());
    for (std::u16string &name : names) {
        std::u16string key = platform::upperName(name);
        held.try_emplace(std::move(key), std::move(name));
    }
    return held;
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
    // One reading of GAUGES: each name is looked up in it, and the names planned join it.
    std::vector<const BackupGauge *> toCopy;
    HeldNames held = heldNames(fs, gauges);
    for (const BackupGauge &gauge : found) {
        if (!platform::isReachableName(gauge.name))
            throw platform::PlatformError(platform::Operation::Copy, gauges + gauge.name, u"Invalid name");
        const auto [heldAs, fresh] = held.try_emplace(platform::upperName(gauge.name), gauge.name);
        if (!fresh) {
            log.skipped.push_back({gauge.name, heldAs->second});
            continue;
        }
        toCopy.push_back(&gauge);
    }

    // Under the backup file's own name, a name that is not UTF-8 included.
    for (const BackupGauge *gauge : toCopy) {
        fs.copyInto(gauge->file, gauges, platform::WinFileSystem::CopyName::Source);
        log.restored.push_back(gauge->name);
    }
}

} // namespace GauModule
