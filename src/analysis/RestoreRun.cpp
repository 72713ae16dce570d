#include "RestoreRun.h"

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

// Whatever GAUGES holds under a name keeps the copy out: a hidden file, a folder, a dangling link or
// a pipe too. Upper-case name: the first name in listing order that holds it, in its own case.
[[nodiscard]] QHash<QString, QString> heldNames(platform::WinFileSystem &fs, const QString &gauges)
{
    const QStringList names = fs.allNames(gauges);
    QHash<QString, QString> held;
    held.reserve(names.size());
    for (const QString &name : names) {
        const QString key = platform::upperName(name);
        if (!held.contains(key))
            held.insert(key, name);
    }
    return held;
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
    // One reading of GAUGES: each name is looked up in it, and the names planned join it.
    std::vector<const BackupGauge *> toCopy;
    QHash<QString, QString> held = heldNames(fs, gauges);
    for (const BackupGauge &gauge : found) {
        if (!platform::isReachableName(gauge.name))
            throw platform::PlatformError(platform::Operation::Copy, gauges + gauge.name, u"Invalid name"_s);
        const QString key = platform::upperName(gauge.name);
        const auto it = held.constFind(key);
        if (it != held.cend()) {
            log.skipped.push_back({gauge.name, *it});
            continue;
        }
        held.insert(key, gauge.name);
        toCopy.push_back(&gauge);
    }

    // Under the backup file's own bytes, a name that is not UTF-8 included.
    for (const BackupGauge *gauge : toCopy) {
        fs.copyInto(gauge->file, gauges, platform::WinFileSystem::CopyName::Source);
        log.restored.append(gauge->name);
    }
}

} // namespace GauModule
