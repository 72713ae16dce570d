#include "Installation.h"

#include "DirView.h"

#include "platform/Attributes.h"
#include "platform/DriveMap.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"
#include "platform/WineRegistry.h"

using namespace Qt::StringLiterals;

namespace GauModule {

namespace {

const QString kFS98Key = u"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\FlightSimulator"_s;
const QString kPathValue = u"Path"_s;

// A search that cannot read the folder finds no marker: the check itself never fails.
bool found(platform::WinFileSystem &fs, const QString &pattern, int filter)
{
    try {
        return !fs.findFirst(pattern, filter).isEmpty();
    } catch (const platform::PlatformError &) {
        return false;
    }
}

} // namespace

QString GetFS98Path(const platform::DriveMap &drives)
{
    return GetFS98Path(drives.prefixFolder());
}

QString GetFS98Path(const QString &prefixFolder)
{
    // The reader stops a text at its first NUL, as the simulator's readers do.
    return platform::WineRegistry::load(prefixFolder).checkedLocalMachineValue(kFS98Key, kPathValue);
}

void SetStartDir(const platform::DriveMap &drives, DirView &dir)
{
    try {
        const QString folder = GetFS98Path(drives);
        if (!folder.isEmpty())
            dir.setPath(folder);
    } catch (const platform::PlatformError &) {
        // A registry that cannot be read, or a recorded folder that is gone or on a drive that is
        // not ready: start where the list is.
    }
}

bool IsFS98Dir(platform::WinFileSystem &fs, const QString &folder)
{
    const QString base = platform::withTrailingBackslash(folder);
    // All three searches run whatever the first ones find.
    const bool exe = found(fs, base + u"fltsim98.exe"_s, platform::Attr::Normal);
    const bool gauges = found(fs, base + u"gauges"_s, platform::Attr::Directory);
    const bool aircraft = found(fs, base + u"aircraft"_s, platform::Attr::Directory);
    return exe && gauges && aircraft;
}

bool IsFS98Dir(platform::WinFileSystem &fs, const DirView &dir)
{
    return IsFS98Dir(fs, dir.path());
}

} // namespace GauModule
