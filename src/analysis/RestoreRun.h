#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
class WinFileSystem;
}

namespace GauModule {

// What a restore did so far; still true when it stopped with a failure.
struct RestoreLog
{
    struct Skipped
    {
        QString name;   // the file of the backup folder
        QString heldAs; // the name GAUGES holds it under, in its own letter case
    };

    QStringList restored; // names of the files copied into GAUGES, in the order copied
    std::vector<Skipped> skipped;
    int backupFiles = 0; // the gauge files the backup folder holds
};

// Undoes a clean run's deletions: copies back into cPathFS98's GAUGES every gauge file ("*.GAU",
// any letter case; ordinary files only) of cPathBackup whose name GAUGES does not hold in any letter
// case, under the name it has in the backup folder, byte for byte (a name need not be UTF-8). The
// others are skipped, whatever holds the name: a file, a folder, a hidden or system entry, a dangling
// link, a pipe or a socket. Copies never replace a file and are complete and on disk before they get
// their name.
//
// Before anything is copied it fails (platform::PlatformError) when cPathBackup is GAUGES itself,
// by folder identity, or holds a gauge file whose name GAUGES cannot take; a copy that fails stops
// the run there. Every step done stays done, and `log` says which.
void restoreGauges(platform::WinFileSystem &fs, const QString &cPathFS98, const QString &cPathBackup, RestoreLog &log);

} // namespace GauModule
