#pragma once

#include "GaugeList.h"
#include "Views.h"

#include <string>
#include <string_view>

namespace platform {
class WinFileSystem;
}

namespace GauModule {

class GaugeList;
class PanelReferences;

// The two gauge lists of the module: created empty on first use, kept to the end of the program.
GaugeList &colGauUsed();
GaugeList &colGauFiles();

// The main window's "&Test" command from start to end, without widgets: the window's handler only
// calls it. Failures (platform::PlatformError) propagate to the caller. With `references`, which it
// empties first, the panel scan also records which panel files name which gauge.
void runAnalysis(platform::WinFileSystem &fs, MainView &main, ProgressView &progress, MainFields &fields,
                 PanelReferences *references = nullptr);

} // namespace GauModule
