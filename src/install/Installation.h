#pragma once

#include <string>
#include <string_view>

namespace platform {
class Registry;
class WinFileSystem;
} // namespace platform

namespace GauModule {

class DirView;

// The registry key and value in which the simulator's setup records its installation folder.
inline constexpr std::u16string_view kFS98Key = u"SOFTWARE\\Microsoft\\DirectPlay\\Applications\\FlightSimulator";
inline constexpr std::u16string_view kPathValue = u"Path";

// The installation folder the simulator's setup recorded in the registry, exactly as stored; the
// empty text when none is recorded. Throws platform::PlatformError when the registry is there but
// cannot be read (see platform/Registry.h).
[[nodiscard]] std::u16string GetFS98Path(const platform::Registry &registry);

// Points the directory list at the recorded installation folder. A folder the list refuses, or a
// registry that cannot be read, is ignored: the list keeps the folder it showed.
void SetStartDir(const platform::Registry &registry, DirView &dir);

// Whether the folder holds fltsim98.exe (an ordinary file) and entries named gauges and aircraft.
[[nodiscard]] bool IsFS98Dir(platform::WinFileSystem &fs, std::u16string_view folder);
// The same for the folder the directory list shows.
[[nodiscard]] bool IsFS98Dir(platform::WinFileSystem &fs, const DirView &dir);

// What the main window's lblFS98 says of the folder, by what IsFS98Dir found.
[[nodiscard]] constexpr std::u16string_view fs98DirText(bool found) noexcept
{
    return found ? u"Flight Simulator 98 found" : u"Invalid Flight Simulator 98 directory";
}

} // namespace GauModule
