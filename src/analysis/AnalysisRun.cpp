/*
 * Carries out one analysis. It empties the two module-wide lists, scans the aircraft panels for
 * the gauges they use, and closes that progress window. It then opens a second progress window
 * while the gauge files are listed and the unused ones marked, shows the list, and tells the user
 * when nothing is marked or when the marks pass the count's limit. The lists are function-local
 * statics that survive between calls, which is why each run clears them before anything else.
 */
#include "AnalysisRun.h"

#include "GaugeInventory.h"
#include "GaugeList.h"
#include "PanelReferences.h"
#include "PanelScan.h"

#include "platform/Text.h"
#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

namespace GauModule {

namespace {

void emptyLists()
{
    colGauFiles().clear();
    colGauUsed().clear();
}

void bringUpInventoryProgress(ProgressView &progress)
{
    progress.load();
    progress.setText(u"Retrieving .GAU files information...");
    progress.showModeless();
    progress.refresh();
}

void tellNothingToRemove(MainView &main)
{
    main.msgBox(u"There aren't gauges to remove...\r"
                u"Anyway, if you want to recover some disk space, you can delete me. :-)",
                Msg::Information, Msg::Title);
}

// The count is a 16-bit number; past its limit the marks, not the count, say what a clean removes.
void tellCountLimit(MainView &main, std::int64_t marked)
{
    main.msgBox(platform::decimal(marked) + u" gauges are unused; the count stops at " + platform::decimal(int(kMaxGaugeCount))
                    + u".\rA clean removes every gauge marked with a \"*\".",
                Msg::Information, Msg::Title);
}

} // namespace

GaugeList &colGauUsed()
{
    // The list is built on the first call and shared by every later one.
    static GaugeList list;
    return list;
}

GaugeList &colGauFiles()
{
    static GaugeList list;
    return list;
}

void runAnalysis(platform::WinFileSystem &fs, MainView &main, ProgressView &progress, MainFields &fields,
                 PanelReferences *references)
{
    // One run: each folder is read once, and the gauges keep the files their listing gave.
    const platform::WinFileSystem::RunScope run(fs);
    emptyLists();
    if (references)
        references->clear();
    main.clearGauList();
    main.setSpaceText({});
    // The folder always gets a trailing backslash, so the later scans can append names directly.
    fields.cPathFS98 = platform::withTrailingBackslash(main.dirPath());

    FindUsedGaugesOfAircraft(fields.cPathFS98, colGauUsed(), fs, progress, references);
    progress.hide();
    progress.unload();
    main.refresh();

    bringUpInventoryProgress(progress);
    FindGauFiles(fields.cPathFS98, colGauFiles(), fs, progress);
    fields.nGauToClean = MarkUnusedGauges(fields.cPathFS98, colGauFiles(), colGauUsed(), fs, progress, main);
    ShowGauList(colGauFiles(), main);
    // A count of zero means nothing is marked. A count equal to kMaxGaugeCount with more marks
    // than that means the count stopped at its limit, so the real number comes from the marks.
    if (fields.nGauToClean == 0)
        tellNothingToRemove(main);
    else if (fields.nGauToClean == kMaxGaugeCount && markedCount(colGauFiles()) > kMaxGaugeCount)
        tellCountLimit(main, markedCount(colGauFiles()));
    // This closes the inventory progress window opened by bringUpInventoryProgress.
    progress.unload();
    main.refresh();
}

} // namespace GauModule
