#include "PanelScan.h"

#include "GaugeList.h"
#include "PanelLine.h"
#include "PanelReferences.h"
#include "Views.h"

#include "platform/Attributes.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinNames.h"

#include <QStringList>

#include <cerrno>
#include <set>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace GauModule {

namespace {

const QString kPanelFile = u"panel.cfg"_s;
const QString kPanelFileUpper = u"PANEL.CFG"_s;
const QString kAircraft = u"AIRCRAFT"_s;
// Hidden and system entries count: the simulator reads them.
constexpr int kEverything = platform::Attr::Directory | platform::Attr::Hidden | platform::Attr::System;

class PanelScan
{
public:
    PanelScan(GaugeList &used, platform::WinFileSystem &fs, ProgressView &progress, PanelReferences *references)
        : m_used(used), m_fs(fs), m_progress(progress), m_references(references)
    {
    }

    void scanRoot(const QString &folder)
    {
        showProgressWindow();
        if (!exists(folder))
            return;
        enter(folder);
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
        const bool hasEntries = !m_fs.findFirst(folder + u"*.*"_s, platform::Attr::Directory).isEmpty();
        return hasPanel || hasEntries;
    }

    void enter(const QString &folder)
    {
        const platform::FolderIdentity identity = m_fs.folderIdentity(folder);
        // Reached again through a link: its names are all in the list after its first visit.
        if (!m_visited.insert({identity.device, identity.inode}).second)
            return;
        m_progress.setText(folder);
        m_progress.refresh();
        const Listing listing = listFolder(folder);
        stopAtDanglingLinks(folder);
        for (const QString &name : listing.subfolders)
            scanSubfolder(folder + name + u'\\');
        for (const platform::ListedFile &file : listing.panelFiles)
            readPanelFile(file);
    }

    // A folder the listing shows but that cannot be entered (a name Wine cannot reach, say) may
    // hold panels the simulator reads by other means: never pass over it quietly.
    void scanSubfolder(const QString &folder)
    {
        showProgressWindow();
        if (!exists(folder))
            throw platform::PlatformError::fromErrno(platform::Operation::List, folder, ENOENT);
        enter(folder);
    }

    struct Listing
    {
        QStringList subfolders;
        std::vector<platform::ListedFile> panelFiles; // every "panel.cfg" in any letter case
    };

    // Read to the end before any recursion: the directory search is one for the whole program.
    // The file that Windows opens for "panel.cfg" comes first, so names keep its letter case.
    [[nodiscard]] Listing listFolder(const QString &folder)
    {
        Listing listing;
        for (QString name = m_fs.findFirst(folder, kEverything); !name.isEmpty(); name = m_fs.findNext()) {
            if (name == u"."_s || name == u".."_s)
                continue;
            if (m_fs.foundIsFolder())
                listing.subfolders.append(name);
            else if (name.size() == kPanelFile.size() && platform::upperName(name) == kPanelFileUpper)
                listing.panelFiles.insert(name == kPanelFile ? listing.panelFiles.begin() : listing.panelFiles.end(),
                                          m_fs.foundFile());
        }
        return listing;
    }

    // An aircraft on a disk that is not mounted counts again once the disk is back.
    void stopAtDanglingLinks(const QString &folder)
    {
        const QStringList links = m_fs.danglingLinks(folder);
        if (!links.isEmpty())
            throw platform::PlatformError(platform::Operation::Open, folder + links.first(),
                                          u"The link's target is missing or cannot be reached"_s);
    }

    // Decided once per file, so that a scan without references does nothing more per line.
    void readPanelFile(const platform::ListedFile &file)
    {
        if (!m_references) {
            readNames(file, [this](QStringView name) { m_used.appendIfAbsent(name); });
            return;
        }
        const int panelFile = m_references->addPanelFile(file.windowsPath());
        readNames(file, [this, panelFile](QStringView name) {
            m_used.appendIfAbsent(name);
            m_references->addReference(panelFile, name);
        });
    }

    template <typename OnName>
    void readNames(const platform::ListedFile &file, OnName onName)
    {
        platform::TextFileReader reader = m_fs.openText(file);
        PanelLineScanner scanner;
        while (!reader.atEnd()) {
            reader.readLine([&scanner](QStringView piece) { return scanner.feed(piece); });
            if (const std::optional<QStringView> name = scanner.finishView())
                onName(*name);
        }
    }

    GaugeList &m_used;
    platform::WinFileSystem &m_fs;
    ProgressView &m_progress;
    PanelReferences *m_references; // non-owning; null: none asked for
    std::set<std::pair<quint64, quint64>> m_visited; // device and inode of every folder entered
};

// The names equal to "AIRCRAFT" in upper case, all of them and the folders among them.
struct Twins
{
    QStringList all;
    QStringList folders;
};

Twins aircraftTwins(const QString &cPathFS98, platform::WinFileSystem &fs)
{
    Twins twins;
    for (QString name = fs.findFirst(cPathFS98 + kAircraft, kEverything); !name.isEmpty(); name = fs.findNext()) {
        twins.all.append(name);
        if (fs.foundIsFolder())
            twins.folders.append(name);
    }
    return twins;
}

// The folder "AIRCRAFT" names, as a path resolves it: the exact name, else the only one.
QString resolvedTwin(const Twins &twins)
{
    if (twins.all.contains(kAircraft))
        return kAircraft;
    return twins.all.size() == 1 ? twins.all.front() : QString();
}

} // namespace

void FindUsedGauges(const QString &folderPath, GaugeList &colGauUsed, platform::WinFileSystem &fs, ProgressView &progress,
                    PanelReferences *references)
{
    PanelScan(colGauUsed, fs, progress, references).scanRoot(folderPath);
}

void FindUsedGaugesOfAircraft(const QString &cPathFS98, GaugeList &colGauUsed, platform::WinFileSystem &fs,
                              ProgressView &progress, PanelReferences *references)
{
    const Twins twins = aircraftTwins(cPathFS98, fs);
    const QString resolved = resolvedTwin(twins);
    PanelScan scan(colGauUsed, fs, progress, references);
    // The folder the simulator opens first, under the name it opens it by.
    if (twins.folders.isEmpty() || twins.folders.contains(resolved))
        scan.scanRoot(cPathFS98 + kAircraft + u'\\');
    for (const QString &name : twins.folders) {
        if (name != resolved)
            scan.scanRoot(cPathFS98 + name + u'\\');
    }
}

} // namespace GauModule
