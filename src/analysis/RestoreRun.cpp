#include "RestoreRun.h"

#include "platform/Attributes.h"
#include "platform/ListedFile.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"
#include "platform/WinNames.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace GauModule {

namespace {

const QString kOperation = u"restore gauges from"_s;
// Whatever GAUGES holds under a name keeps the copy out, a hidden file or a folder too.
constexpr int kEverything = platform::Attr::Directory | platform::Attr::Hidden | platform::Attr::System;

struct BackupGauge
{
    QString name;
    platform::ListedFile file;
};

void checkNotGaugesFolder(platform::WinFileSystem &fs, const QString &gauges, const QString &cPathBackup)
{
    if (fs.folderIdentity(cPathBackup) == fs.folderIdentity(gauges))
        throw platform::PlatformError(kOperation, cPathBackup, u"It is the GAUGES folder itself"_s);
}

// Read to the end first: every later look into GAUGES starts a directory search of its own.
[[nodiscard]] std::vector<BackupGauge> backupGauges(platform::WinFileSystem &fs, const QString &cPathBackup)
{
    std::vector<BackupGauge> gauges;
    for (QString name = fs.findFirst(platform::withTrailingBackslash(cPathBackup) + u"*.GAU"_s, 0); !name.isEmpty();
         name = fs.findNext())
        gauges.push_back({name, fs.foundFile()});
    return gauges;
}

// The name GAUGES holds in another letter case, or the name itself; empty when it holds none.
[[nodiscard]] QString heldName(platform::WinFileSystem &fs, const QString &gauges, const QString &name)
{
    return fs.findFirst(gauges + name, kEverything);
}

} // namespace

void restoreGauges(platform::WinFileSystem &fs, const QString &cPathFS98, const QString &cPathBackup, RestoreLog &log)
{
    // One run: GAUGES is read once, and each copy adds to what was read.
    const platform::WinFileSystem::RunScope run(fs);
    const QString gauges = cPathFS98 + u"GAUGES\\"_s;
    checkNotGaugesFolder(fs, gauges, cPathBackup);
    const std::vector<BackupGauge> found = backupGauges(fs, cPathBackup);
    log.backupFiles = static_cast<int>(found.size());

    // Decided for all before the first copy, so that a name GAUGES cannot take stops nothing halfway.
    std::vector<const BackupGauge *> toCopy;
    QHash<QString, QString> planned; // upper-case name: the backup file that takes it
    for (const BackupGauge &gauge : found) {
        if (!platform::isReachableName(gauge.name))
            throw platform::PlatformError(platform::Operation::Copy, gauges + gauge.name, u"Invalid name"_s);
        const QString key = platform::upperName(gauge.name);
        QString held = planned.value(key);
        if (held.isEmpty())
            held = heldName(fs, gauges, gauge.name);
        if (!held.isEmpty()) {
            log.skipped.push_back({gauge.name, held});
            continue;
        }
        planned.insert(key, gauge.name);
        toCopy.push_back(&gauge);
    }

    for (const BackupGauge *gauge : toCopy) {
        fs.copyFile(gauge->file, gauges + gauge->name);
        log.restored.append(gauge->name);
    }
}

} // namespace GauModule
