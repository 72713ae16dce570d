#include "PanelScan.h"

#include "GaugeList.h"
#include "PanelLine.h"
#include "PanelReferences.h"
#include "Views.h"

#include "platform/Attributes.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"
#include "platform/WinNames.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace GauModule {

namespace {

constexpr std::u16string_view kPanelFile = u"panel.cfg";
constexpr std::u16string_view kPanelFileUpper = u"PANEL.CFG";
constexpr std::u16string_view kAircraft = u"AIRCRAFT";
// Hidden and system entries count: the simulator reads them.
constexpr int kEverything = platform::Attr::Directory | platform::Attr::Hidden | platform::Attr::System;

bool isDotEntry(std::u16string_view name)
{
    return name == u"." || name == u"..";
}

bool isPanelFileName(std::u16string_view name)
{
    return name.size() == kPanelFile.size()
           && std::equal(name.begin(), name.end(), kPanelFileUpper.begin(),
                         [](char16_t c, char16_t upper) { return platform::upperChar(c) == upper; });
}

std::u16string joined(std::u16string_view folder, std::u16string_view name, std::u16string_view tail = {})
{
    std::u16string path;
    path.reserve(folder.size() + name.size() + tail.size());
    path += folder;
    path += name;
    path += tail;
    return path;
}

class PanelScan
{
public:
    PanelScan(GaugeList &used, platform::WinFileSystem &fs, ProgressView &progress, PanelReferences *references)
        : m_used(used), m_fs(fs), m_progress(progress), m_references(references)
    {
    }

    void scanRoot(std::u16string_view folder)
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
    [[nodiscard]] bool exists(std::u16string_view folder)
    {
        const bool hasPanel = !m_fs.findFirst(joined(folder, kPanelFile), 0).empty();
        const bool hasEntries = !m_fs.findFirst(joined(folder, u"*.*"), platform::Attr::Directory).empty();
        return hasPanel || hasEntries;
    }

    void enter(std::u16string_view folder)
    {
        const platform::FolderIdentity identity = m_fs.folderIdentity(folder);
        // Reached again through a link: its names are all in the list after its first visit.
        if (!m_visited.insert({identity.device, identity.inode}).second)
            return;
        m_progress.setText(folder);
        m_progress.refresh();
        const Listing listing = listFolder(folder);
        stopAtDanglingLinks(folder);
        for (const std::u16string &name : listing.subfolders)
            scanSubfolder(joined(folder, name, u"\\"));
        for (const platform::ListedFile &file : listing.panelFiles)
            readPanelFile(file);
    }

    // A folder the listing shows but that cannot be entered (a name Wine cannot reach, say) may
    // hold panels the simulator reads by other means: never pass over it quietly.
    void scanSubfolder(const std::u16string &folder)
    {
        showProgressWindow();
        if (!exists(folder))
            throw platform::PlatformError::fromErrno(platform::Operation::List, folder, ENOENT);
        enter(folder);
    }

    struct Listing
    {
        std::vector<std::u16string> subfolders;
        std::vector<platform::ListedFile> panelFiles; // every "panel.cfg" in any letter case
    };

    // Read to the end before any recursion: the directory search is one for the whole program.
    // The file that Windows opens for "panel.cfg" comes first, so names keep its letter case.
    [[nodiscard]] Listing listFolder(std::u16string_view folder)
    {
        Listing listing;
        for (std::u16string name = m_fs.findFirst(folder, kEverything); !name.empty(); name = m_fs.findNext()) {
            if (isDotEntry(name))
                continue;
            if (m_fs.foundIsFolder())
                listing.subfolders.push_back(std::move(name));
            else if (isPanelFileName(name))
                listing.panelFiles.insert(name == kPanelFile ? listing.panelFiles.begin() : listing.panelFiles.end(),
                                          m_fs.foundFile());
        }
        return listing;
    }

    // An aircraft on a disk that is not mounted counts again once the disk is back.
    void stopAtDanglingLinks(std::u16string_view folder)
    {
        const std::vector<std::u16string> links = m_fs.danglingLinks(folder);
        if (!links.empty())
            throw platform::PlatformError(platform::Operation::Open, joined(folder, links.front()),
                                          u"The link's target is missing or cannot be reached");
    }

    void readPanelFile(const platform::ListedFile &file)
    {
        platform::TextFileReader reader = m_fs.openText(file);
        const int panelFile = m_references ? m_references->addPanelFile(file.windowsPath()) : -1;
        PanelLineScanner scanner;
        while (!reader.atEnd()) {
            reader.readLineBytes([&scanner](std::string_view piece) { return scanner.feed(piece); });
            if (const std::optional<PanelLineScanner::Name> name = scanner.finish()) {
                const GaugeList::Held held = add(reader, *name);
                if (m_references)
                    m_references->addReference(held.position, panelFile);
            }
        }
    }

    // Only a name that is not ASCII is decoded; the others are looked up as the bytes they are.
    GaugeList::Held add(const platform::TextFileReader &reader, const PanelLineScanner::Name &name)
    {
        if (name.ascii)
            return m_used.appendIfAbsentAscii(name.bytes.substr(0, PanelLineScanner::kLongestName));
        m_decoded.clear();
        reader.decodeInto(name.bytes, m_decoded);
        return m_used.appendIfAbsent(cutName(m_decoded));
    }

    GaugeList &m_used;
    platform::WinFileSystem &m_fs;
    ProgressView &m_progress;
    PanelReferences *m_references; // non-owning; null: none asked for
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_visited; // device and inode of every folder entered
    std::u16string m_decoded; // a name being decoded, kept from one to the next
};

// The names equal to "AIRCRAFT" in upper case, all of them and the folders among them.
struct Twins
{
    std::vector<std::u16string> all;
    std::vector<std::u16string> folders;
};

Twins aircraftTwins(std::u16string_view cPathFS98, platform::WinFileSystem &fs)
{
    Twins twins;
    for (std::u16string name = fs.findFirst(joined(cPathFS98, kAircraft), kEverything); !name.empty();
         name = fs.findNext()) {
        if (fs.foundIsFolder())
            twins.folders.push_back(name);
        twins.all.push_back(std::move(name));
    }
    return twins;
}

bool holds(const std::vector<std::u16string> &names, std::u16string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The folder "AIRCRAFT" names, as a path resolves it: the exact name, else the only one.
std::u16string resolvedTwin(const Twins &twins)
{
    if (holds(twins.all, kAircraft))
        return std::u16string(kAircraft);
    return twins.all.size() == 1 ? twins.all.front() : std::u16string();
}

} // namespace

void FindUsedGauges(std::u16string_view folderPath, GaugeList &colGauUsed, platform::WinFileSystem &fs,
                    ProgressView &progress, PanelReferences *references)
{
    PanelScan(colGauUsed, fs, progress, references).scanRoot(folderPath);
}

void FindUsedGaugesOfAircraft(std::u16string_view cPathFS98, GaugeList &colGauUsed, platform::WinFileSystem &fs,
                              ProgressView &progress, PanelReferences *references)
{
    const Twins twins = aircraftTwins(cPathFS98, fs);
    const std::u16string resolved = resolvedTwin(twins);
    PanelScan scan(colGauUsed, fs, progress, references);
    // The folder the simulator opens first, under the name it opens it by.
    if (twins.folders.empty() || holds(twins.folders, resolved))
        scan.scanRoot(joined(cPathFS98, kAircraft, u"\\"));
    for (const std::u16string &name : twins.folders) {
        if (name != resolved)
            scan.scanRoot(joined(cPathFS98, name, u"\\"));
    }
}

} // namespace GauModule
