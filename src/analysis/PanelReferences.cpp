/*
 * Records each panel file a scan reads and each (gauge, panel) reference in scan order, and
 * answers which panels named a gauge. addReference appends pairs and drops a repeat of the last
 * panel; the first query after a change builds a grouped view by counting sort, reused until the
 * next addReference.
 */
#include "PanelReferences.h"

#include "GaugeList.h"

namespace GauModule {

int PanelReferences::addPanelFile(std::u16string windowsPath)
{
    m_panelFiles.push_back(std::move(windowsPath));
    return static_cast<int>(m_panelFiles.size()) - 1;
}

void PanelReferences::addReference(int usedPosition, int panelFile)
{
    const auto gauge = std::size_t(usedPosition - 1);
    // m_lastPanel holds panel + 1, so the 0 of a new entry means no panel recorded yet.
    if (gauge >= m_lastPanel.size())
        m_lastPanel.resize(gauge + 1, 0);
    // A panel file is read whole before the next one: a repeat can only be the last one recorded.
    if (m_lastPanel[gauge] == std::uint32_t(panelFile) + 1)
        return;
    m_lastPanel[gauge] = std::uint32_t(panelFile) + 1;
    m_references.emplace_back(std::uint32_t(gauge), std::uint32_t(panelFile));
    m_groupedValid = false;
}

void PanelReferences::group() const
{
    if (m_groupedValid)
        return;
    // Counts per gauge at gauge + 1, then prefix sums: references to gauges 0, 2, 0 give counts
    // 0,2,0,1 and starts 0,2,2,3.
    m_start.assign(m_lastPanel.size() + 1, 0);
    for (const auto &[gauge, panel] : m_references)
        ++m_start[gauge + 1];
    for (std::size_t i = 1; i < m_start.size(); ++i)
        m_start[i] += m_start[i - 1];
    m_grouped.resize(m_references.size());
    // One write cursor per gauge, so panels keep scan order within each gauge.
    std::vector<std::uint32_t> next(m_start.begin(), m_start.end() - 1);
    for (const auto &[gauge, panel] : m_references)
        m_grouped[next[gauge]++] = panel;
    m_groupedValid = true;
}

std::span<const std::uint32_t> PanelReferences::panelsNaming(int usedPosition) const
{
    group();
    const auto gauge = std::size_t(usedPosition - 1);
    // Positions below 1, and ones past every referenced gauge, name no panel.
    if (usedPosition < 1 || gauge + 1 >= m_start.size())
        return {};
    return std::span<const std::uint32_t>(m_grouped).subspan(m_start[gauge], m_start[gauge + 1] - m_start[gauge]);
}

std::vector<std::u16string> PanelReferences::panelFilesNaming(const GaugeList &used, std::u16string_view gaugeName) const
{
    std::vector<std::u16string> paths;
    for (const std::uint32_t panel : panelsNaming(used.positionOf(gaugeName)))
        paths.push_back(m_panelFiles[panel]);
    return paths;
}

void PanelReferences::clear()
{
    m_panelFiles.clear();
    m_lastPanel.clear();
    m_references.clear();
    m_groupedValid = false;
}

} // namespace GauModule
