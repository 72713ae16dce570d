#include "AnalysisRun.h"

#include "GaugeInventory.h"
#include "GaugeList.h"
#include "PanelReferences.h"
#include "PanelScan.h"

#include "platform/WinFileSystem.h"

namespace GauModule {

namespace {

const QString kTitle = QStringLiteral("Dialtrim");

void emptyLists()
{
    colGauFiles().clear();
    colGauUsed().clear();
}

void bringUpInventoryProgress(ProgressView &progress)
{
    progress.load();
    progress.setText(QStringLiteral("Retrieving .GAU files information..."));
    progress.showModeless();
    progress.refresh();
}

void tellNothingToRemove(MainView &main)
{
    main.msgBox(QStringLiteral("There aren't gauges to remove...\r"
                               "Anyway, if you want to recover some disk space, you can delete me. :-)"),
                Msg::Information, kTitle);
}

// The count is a 16-bit number; past its limit the marks, not the count, say what a clean removes.
void tellCountLimit(MainView &main, qint64 marked)
{
    main.msgBox(QString::number(marked) + QStringLiteral(" gauges are unused; the count stops at ") +
                    QString::number(kMaxGaugeCount) + QStringLiteral(".\r") +
                    QStringLiteral("A clean removes every gauge marked with a \"*\"."),
                Msg::Information, kTitle);
}

} // namespace

// A drive's root ("C:\") already ends in its backslash; a second one would double it.
QString folderWithBackslash(const QString &dirPath)
{
    return dirPath.endsWith(QLatin1Char('\\')) ? dirPath : dirPath + QLatin1Char('\\');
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
    fields.cPathFS98 = folderWithBackslash(main.dirPath());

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
