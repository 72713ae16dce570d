#include "PanelReferences.h"

#include "platform/WinNames.h"

namespace GauModule {

int PanelReferences::addPanelFile(const QString &windowsPath)
{
    m_panelFiles.append(windowsPath);
    return static_cast<int>(m_panelFiles.size()) - 1;
}

void PanelReferences::addReference(int panelFile, QStringView gaugeName)
{
    platform::upperNameInto(gaugeName, m_probe);
    std::vector<int> &panels = m_panelsByName[m_probe];
    // A panel file is read whole before the next one: a repeat can only be the last index.
    if (panels.empty() || panels.back() != panelFile)
        panels.push_back(panelFile);
}

const std::vector<int> &PanelReferences::panelIndicesNamingUpper(const QString &upperName) const
{
    static const std::vector<int> none;
    const auto found = m_panelsByName.constFind(upperName);
    return found == m_panelsByName.cend() ? none : *found;
}

QStringList PanelReferences::panelFilesNaming(QStringView gaugeName) const
{
    const std::vector<int> &panels = panelIndicesNamingUpper(platform::upperName(gaugeName));
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(panels.size()));
    for (const int panel : panels)
        paths.append(m_panelFiles[panel]);
    return paths;
}

void PanelReferences::clear()
{
    m_panelFiles.clear();
    m_panelsByName.clear();
}

} // namespace GauModule
