#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace GauModule {

// Which panel files name which gauge, as one panel scan found them: each panel file read, once, and
// for each gauge name (by upper-case form) the panel files whose lines yield it. Filled only when a
// caller asks for it, so that the scan of the windows does no more than it did.
class PanelReferences
{
public:
    // A panel file the scan starts to read; the index that its names are recorded under.
    [[nodiscard]] int addPanelFile(const QString &windowsPath);
    // A gauge name that a line of the panel file `panelFile` yields.
    void addReference(int panelFile, QStringView gaugeName);

    // The Windows paths of the panel files that name the gauge (any letter case, whole name against
    // whole name), in the order they were read, each once.
    [[nodiscard]] QStringList panelFilesNaming(QStringView gaugeName) const;
    // The same as indices into the panel files, for a caller that holds the upper-case name already
    // (GaugeList::upperItem) and writes many answers.
    [[nodiscard]] const std::vector<int> &panelIndicesNamingUpper(const QString &upperName) const;
    [[nodiscard]] const QString &panelFile(int index) const { return m_panelFiles[index]; }
    [[nodiscard]] int panelFileCount() const noexcept { return static_cast<int>(m_panelFiles.size()); }
    void clear();

private:
    QStringList m_panelFiles;
    QHash<QString, std::vector<int>> m_panelsByName; // by upper-case name; ascending panel indices
    QString m_probe; // the upper case of the name being recorded, kept from one line to the next
};

} // namespace GauModule
