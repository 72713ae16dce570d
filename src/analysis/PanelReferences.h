#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GauModule {

class GaugeList;

// Which panel files name which gauge, as one panel scan found them: each panel file read, once, and
// for each entry of the used gauge list (by its position) the panel files whose lines yield it.
// References are appended in scan order and numbered, never compared as texts. Filled only when a
// caller asks for it, so that the scan of the windows does no more than it did.
class PanelReferences
{
public:
    // A panel file the scan starts to read; the index that its names are recorded under.
    [[nodiscard]] int addPanelFile(std::u16string windowsPath);
    // A line of the panel file `panelFile` yields the gauge at `usedPosition` of the used list.
    void addReference(int usedPosition, int panelFile);

    // The panel files, as indices in the order they were read, each once, that name the gauge at a
    // position of the used list. Valid until the next change.
    [[nodiscard]] std::span<const std::uint32_t> panelsNaming(int usedPosition) const;
    // The Windows paths of the panel files that name the gauge (any letter case, whole name against
    // whole name), in the order they were read.
    [[nodiscard]] std::vector<std::u16string> panelFilesNaming(const GaugeList &used, std::u16string_view gaugeName) const;
    [[nodiscard]] const std::u16string &panelFile(int index) const { return m_panelFiles[std::size_t(index)]; }
    [[nodiscard]] int panelFileCount() const noexcept { return static_cast<int>(m_panelFiles.size()); }
    void clear();

private:
    // Sorts the references by gauge once they are asked for: a counting sort, in scan order within
    // each gauge.
    void group() const;

    std::vector<std::u16string> m_panelFiles;
    std::vector<std::uint32_t> m_lastPanel; // by used position - 1: the panel recorded last, plus one
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_references; // used position - 1, panel
    mutable std::vector<std::uint32_t> m_start;   // by used position - 1, into m_grouped
    mutable std::vector<std::uint32_t> m_grouped; // panels, gauge by gauge
    mutable bool m_groupedValid = false;
};

} // namespace GauModule
