#include "AnalysisRun.h"

#include "GaugeInventory.h"
#include "GaugeList.h"
#include "PanelReferences.h"
#include "PanelScan.h"

#include "platform/WinFileSystem.h"
#include "platform/WinPaths.h"

using namespace Qt::StringLiterals;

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
    progress.setText(u"Retrieving .GAU files information..."_s);
    progress.showModeless();
    progress.refresh();
}

void tellNothingToRemove(MainView &main)
{
    main.msgBox(u"There aren't gauges to remove...\r"
                               "Anyway, if you want to recover some disk space, you can delete me. :-)"_s,
                Msg::Information, Msg::Title);
}

// The count is a 16-bit number; past its limit the marks, not the count, say what a clean removes.
void tellCountLimit(MainView &main, qint64 marked)
{
    main.msgBox(QString::number(marked) + u" gauges are unused; the count stops at "_s +
                    QString::number(kMaxGaugeCount) + u".\r"_s +
                    u"A clean removes every gauge marked with a \"*\"."_s,
                Msg::Information, Msg::Title);
}

} // namespace

// A drive's root ("C:\") already ends in its backslash; a second one would double it.
QString folderWithBackslash(const QString &dirPath)
{
    return dirPath.endsWith(u'\\') ? dirPath : dirPath + u'\\';
}

GaugeList &colGauUsed()
{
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
    main.setSpaceText(QString());
    fields.cPathFS98 = platform::withTrailingBackslash(main.dirPath());

    FindUsedGaugesOfAircraft(fields.cPathFS98, colGauUsed(), fs, progress, references);
    progress.hide();
    progress.unload();
    main.refresh();

    bringUpInventoryProgress(progress);
    FindGauFiles(fields.cPathFS98, colGauFiles(), fs, progress);
    fields.nGauToClean = MarkUnusedGauges(fields.cPathFS98, colGauFiles(), colGauUsed(), fs, progress, main);
    ShowGauList(colGauFiles(), main);
    if (fields.nGauToClean == 0)
        tellNothingToRemove(main);
    else if (fields.nGauToClean == kMaxGaugeCount && markedCount(colGauFiles()) > kMaxGaugeCount)
        tellCountLimit(main, markedCount(colGauFiles()));
    progress.unload();
    main.refresh();
}

} // namespace GauModule
