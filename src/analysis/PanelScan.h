#pragma once

#include <QString>

namespace platform {
class WinFileSystem;
}

namespace GauModule {

class GaugeList;
class ProgressView;

// The panel scan: walks folderPath (a Windows folder path ending in a backslash, normally the
// installation path followed by "AIRCRAFT\") depth first, reads the "panel.cfg" of every folder
// after the folders below it, and appends every gauge name a panel line refers to, once (by
// upper-case form), to colGauUsed. Shows each folder it enters in the progress window.
//
// A folder that cannot be listed, or a panel file that cannot be read, stops the scan with a
// platform::PlatformError: a missed reference could cost the user a gauge in use. A folder that is
// already being scanned higher up the same branch (reached again through a link) is not entered.
void FindUsedGauges(const QString &folderPath, GaugeList &colGauUsed, platform::WinFileSystem &fs,
                    ProgressView &progress);

} // namespace GauModule
