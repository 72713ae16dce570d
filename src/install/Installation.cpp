#include "Installation.h"

#include "DirView.h"

#include "platform/Attributes.h"
#include "platform/PlatformError.h"
#include "platform/Registry.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

namespace GauModule {

namespace {

// A search that cannot read the folder finds no marker: the check itself never fails.
bool found(platform::WinFileSystem &fs, const std::u16string &pattern, int filter)
{
    try {
        return !fs.findFirst(pattern, filter).empty();
    } catch (const platform::PlatformError &) {
        return false;
    }
}

} // namespace

std::u16string GetFS98Path(const platform::Registry &registry)
{
    // The reader stops a text at its first NUL, as the simulator's readers do.
    return registry.localMachineValue(kFS98Key, kPathValue);
}

void SetStartDir(const platform::Registry &registry, DirView &dir)
{
    try {
        const std::u16string folder = GetFS98Path(registry);
        if (!folder.empty())
            dir.setPath(folder);
    } catch (const platform::PlatformError &) {
        // A registry that cannot be read, or a recorded folder that is gone or on a drive that is
        // not ready: start where the list is.
    }
}

bool IsFS98Dir(platform::WinFileSystem &fs, std::u16string_view folder)
{
    const std::u16string base = platform::withTrailingBackslash(folder);
    // All three searches run whatever the first ones find.
    const bool exe = found(fs, base + u"fltsim98.exe", platform::Attr::Normal);
    const bool gauges = found(fs, base + u"gauges", platform::Attr::Directory);
    const bool aircraft = found(fs, base + u"aircraft", platform::Attr::Directory);
    return exe && gauges && aircraft;
}

bool IsFS98Dir(platform::WinFileSystem &fs, const DirView &dir)
{
    return IsFS98Dir(fs, dir.path());
}

} // namespace GauModule
