#include "Installation.h"

#include "DirView.h"

#include "platform/Attributes.h"
#include "platform/DriveMap.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WineRegistry.h"

namespace GauModule {

namespace {

const QString kFS98Key = QStringLiteral("SOFTWARE\\Microsoft\\DirectPlay\\Applications\\FlightSimulator");
const QString kPathValue = QStringLiteral("Path");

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
    const QString value = platform::WineRegistry::load(prefixFolder).localMachineValue(kFS98Key, kPathValue);
    // The simulator's readers stop at a NUL, so nothing after one can be part of the folder.
    const qsizetype nul = value.indexOf(QChar(0));
    return nul < 0 ? value : value.left(nul);
}

void SetStartDir(const platform::DriveMap &drives, DirView &dir)
{
    const QString folder = GetFS98Path(drives);
    if (folder.isEmpty())
        return;
    try {
        dir.setPath(folder);
    } catch (const platform::PlatformError &) {
        // A recorded folder that is gone or on a drive that is not ready: start where the list is.
    }
}

bool IsFS98Dir(platform::WinFileSystem &fs, const QString &folder)
{
    const QString base = folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
    // All three searches run whatever the first ones find.
    const bool exe = found(fs, base + QStringLiteral("fltsim98.exe"), platform::Attr::Normal);
    const bool gauges = found(fs, base + QStringLiteral("gauges"), platform::Attr::Directory);
    const bool aircraft = found(fs, base + QStringLiteral("aircraft"), platform::Attr::Directory);
    return exe && gauges && aircraft;
}

bool IsFS98Dir(platform::WinFileSystem &fs, const DirView &dir)
{
    return IsFS98Dir(fs, dir.path());
}

} // namespace GauModule
