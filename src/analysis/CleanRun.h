#pragma once

#include "Views.h"

#include <QString>

namespace platform {
class WinFileSystem;
}

namespace GauModule {

// Whether the run asks "Are you sure?" first, or the caller has asked already (a script's --yes).
enum class Confirmation {
    Ask,
    Given,
};

// The main window's "&Clean now!!!" from start to end, without widgets: the question, a fresh
// analysis, the marked gauges copied into cPathBackup when it is set, then deleted. Failures
// (platform::PlatformError) propagate to the caller and stop the run where they happen.
//
// What a user's gauges rely on: nothing is deleted once the analysis or any copy has failed; a copy
// never replaces a file, and a backup folder that is GAUGES itself or that already holds one of the
// names stops the run before anything is copied; every copy is on disk before the first deletion,
// and the delete pass removes exactly the files the copy pass read, through the folder the analysis
// opened, and only while each is still what was copied (or, without a backup, what was measured).
void runClean(platform::WinFileSystem &fs, MainView &main, ProgressView &progress, MainFields &fields,
              Confirmation confirmation = Confirmation::Ask);

// Where a gauge's backup copy goes, as listings and messages show it: the folder, one backslash (a
// drive's root has its own), the name and ".GAU" in capitals. On disk the copy's name is the gauge
// file's own bytes up to its extension, then ".GAU", so a name that is not UTF-8 keeps its bytes.
[[nodiscard]] QString backupCopyPath(const QString &cPathBackup, const QString &gaugeName);

} // namespace GauModule
