#include "PanelScan.h"

#include "GaugeList.h"
#include "PanelLine.h"
#include "Views.h"

#include "platform/Attributes.h"
#include "platform/FolderIdentity.h"
#include "platform/WinFileSystem.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace GauModule {

namespace {

const QString kPanelFile = QStringLiteral("panel.cfg");

class PanelScan
{
public:
    PanelScan(GaugeList &used, platform::WinFileSystem &fs, ProgressView &progress)
        : m_used(used), m_fs(fs), m_progress(progress)
    {
    }

    void scanRoot(const QString &folder)
    {
        showProgressWindow();
        if (!exists(folder))
            return;
        scanFolder(folder, platform::folderIdentity(m_fs, folder));
    }

private:
    void showProgressWindow()
    {
        m_progress.load();
        m_progress.showModeless();
    }

    // Every existing folder other than a drive's root lists at least its own dot entry.
    [[nodiscard]] bool exists(const QString &folder)
    {
        const bool hasPanel = !m_fs.findFirst(folder + kPanelFile, 0).isEmpty();
        const bool hasEntries = !m_fs.findFirst(folder + QStringLiteral("*.*"), platform::Attr::Directory).isEmpty();
        return hasPanel || hasEntries;
    }

    void scanFolder(const QString &folder, const platform::FolderIdentity &identity)
    {
        m_branch.push_back(identity);
        m_progress.setText(folder);
        m_progress.refresh();
        const Listing listing = listFolder(folder);
        for (const QString &name : listing.subfolders)
            scanSubfolder(folder + name + QLatin1Char('\\'));
        readPanelFiles(folder, listing.panelFiles);
        m_branch.pop_back();
    }

    void scanSubfolder(const QString &folder)
    {
        showProgressWindow();
        if (!exists(folder))
            return;
        const platform::FolderIdentity identity = platform::folderIdentity(m_fs, folder);
        if (std::find(m_branch.cbegin(), m_branch.cend(), identity) != m_branch.cend())
            return; // a link back to a folder this branch is inside of: entering it would never end
        scanFolder(folder, identity);
    }

    struct Listing
    {
        QStringList subfolders;
        QStringList panelFiles; // every file named "panel.cfg" in any letter case
    };

    // Read to the end before any recursion: the directory search is one for the whole program.
    [[nodiscard]] Listing listFolder(const QString &folder)
    {
        Listing listing;
        for (QString name = m_fs.findFirst(folder, platform::Attr::Directory); !name.isEmpty(); name = m_fs.findNext()) {
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                continue;
            if (m_fs.attributes(folder + name) & platform::Attr::Directory)
                listing.subfolders.append(name);
            else if (name.compare(kPanelFile, Qt::CaseInsensitive) == 0)
                listing.panelFiles.append(name);
        }
        return listing;
    }

    // A search for "panel.cfg" yields the one file Windows would open. A host folder may hold more
    // than one name for it (panel.cfg and PANEL.CFG); reading all of them can only keep gauges,
    // never lose one.
    void readPanelFiles(const QString &folder, const QStringList &variants)
    {
        const QString found = m_fs.findFirst(folder + kPanelFile, 0);
        if (found.isEmpty())
            return;
        readPanelFile(folder + found);
        for (const QString &name : variants) {
            if (name != found)
                readPanelFile(folder + name);
        }
    }

    void readPanelFile(const QString &path)
    {
        platform::TextFileReader reader = m_fs.openText(path);
        while (!reader.atEnd()) {
            if (const std::optional<QString> name = panelLineGauge(reader.readLine()))
                m_used.appendIfAbsent(*name);
        }
    }

    GaugeList &m_used;
    platform::WinFileSystem &m_fs;
    ProgressView &m_progress;
    std::vector<platform::FolderIdentity> m_branch; // the folders being scanned, root first
};

} // namespace

void FindUsedGauges(const QString &folderPath, GaugeList &colGauUsed, platform::WinFileSystem &fs, ProgressView &progress)
{
    PanelScan(colGauUsed, fs, progress).scanRoot(folderPath);
}

} // namespace GauModule
