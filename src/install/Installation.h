#pragma once

#include <QString>

namespace platform {
class DriveMap;
class WinFileSystem;
} // namespace platform

namespace GauModule {

class DirView;

// The installation folder the simulator's setup recorded in the registry of the drive map's prefix,
// exactly as stored; the empty text when none is recorded (no prefix, no system.reg, no value).
// Throws platform::PlatformError when its system.reg is there but cannot be read.
[[nodiscard]] QString GetFS98Path(const platform::DriveMap &drives);
// The same for the registry of a prefix folder.
[[nodiscard]] QString GetFS98Path(const QString &prefixFolder);

// Points the directory list at the recorded installation folder. A folder the list refuses, or a
// registry that cannot be read, is ignored: the list keeps the folder it showed.
void SetStartDir(const platform::DriveMap &drives, DirView &dir);

// Whether the folder holds fltsim98.exe (an ordinary file) and entries named gauges and aircraft.
[[nodiscard]] bool IsFS98Dir(platform::WinFileSystem &fs, const QString &folder);
// The same for the folder the directory list shows.
[[nodiscard]] bool IsFS98Dir(platform::WinFileSystem &fs, const DirView &dir);

} // namespace GauModule
