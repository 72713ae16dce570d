#pragma once

#include <string_view>

namespace platform {
class WinFileSystem;
}

namespace GauModule {

class GaugeList;
class PanelReferences;
class ProgressView;

// The panel scan: walks folderPath (a Windows folder path ending in a backslash, normally the
// installation path followed by "AIRCRAFT\") depth first, reads the "panel.cfg" of every folder
// after the folders below it, and appends every gauge name a panel line refers to, once (by
// upper-case form), to colGauUsed. Shows each folder it enters in the progress window.
//
// It never skips what the simulator can read: hidden and system folders are entered, and every
// file whose name is "panel.cfg" in any letter case is read, hidden and system ones too. A folder
// that cannot be listed or entered, a panel file that cannot be read, or a link whose target is
// missing stops the scan with a platform::PlatformError: a missed reference could cost the user a
// gauge in use. Each folder (device and inode) is entered once, however many links lead to it.
//
// With `references`, the scan also records there every panel file it reads and the names each one
// yields; without, it does nothing more than collect the names.
void FindUsedGauges(std::u16string_view folderPath, GaugeList &colGauUsed, platform::WinFileSystem &fs,
                    ProgressView &progress, PanelReferences *references = nullptr);

// The scan of an installation: "AIRCRAFT\" as above, and every other folder whose name differs from
// "AIRCRAFT" only in letter case (a host folder may hold both "AIRCRAFT" and "aircraft"; extra
// names can only keep a gauge). cPathFS98 ends in a backslash.
void FindUsedGaugesOfAircraft(std::u16string_view cPathFS98, GaugeList &colGauUsed, platform::WinFileSystem &fs,
                              ProgressView &progress, PanelReferences *references = nullptr);

} // namespace GauModule
