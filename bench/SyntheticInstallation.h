#pragma once

#include "InstallationShape.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// A Wine prefix with a simulator installation of the given shape, laid out once in a temporary
// folder and removed with the object:
//   prefix/dosdevices/c: -> ../drive_c, prefix/system.reg naming C:\FS98,
//   drive_c/FS98/FLTSIM98.EXE, AIRCRAFT/<group>/<aircraft>/{panel.cfg,aircraft.cfg}, GAUGES/*.gau.
// Names vary in letter case between the files and the panel lines, every panel also names a gauge
// that is not installed, and the lengths of the gauge files are set without writing their bytes.
class SyntheticInstallation
{
public:
    // How the gauge files spell their extension.
    enum class Extensions {
        Mixed, // .GAU, .gau and .Gau in turn
        Upper, // .GAU
        Lower, // .gau
    };

    // Lays out under parentFolder, or the system's temporary folder when it is empty. Throws
    // std::runtime_error when the layout cannot be written.
    SyntheticInstallation(const InstallationShape &shape, const QString &parentFolder,
                          Extensions extensions = Extensions::Mixed);
    SyntheticInstallation(const SyntheticInstallation &) = delete;
    SyntheticInstallation &operator=(const SyntheticInstallation &) = delete;

    [[nodiscard]] const InstallationShape &shape() const noexcept { return m_shape; }
    // Leaves the layout on disk when the object goes.
    void keep() { m_dir.setAutoRemove(false); }
    [[nodiscard]] QString prefix() const;        // for WINEPREFIX
    [[nodiscard]] QString hostFolder() const;    // the installation folder on the host
    [[nodiscard]] static QString windowsFolder(); // the same through drive C:
    // An empty folder beside the installation for backup copies, on the host and through drive C:.
    [[nodiscard]] QString hostBackupFolder() const;
    [[nodiscard]] static QString windowsBackupFolder();
    // Host paths of the gauge files that no panel names, in the order they were laid out.
    [[nodiscard]] const std::vector<QByteArray> &unusedGaugePaths() const noexcept { return m_unusedPaths; }
    // The total length of those files.
    [[nodiscard]] qint64 unusedBytes() const noexcept { return m_unusedBytes; }

private:
    void layOut();
    void writeGauges();
    void writeAircraft();
    [[nodiscard]] QByteArray panelText(int aircraft, int &nextReference) const;
    [[nodiscard]] bool isUnused(int gauge) const;

    [[nodiscard]] QString gaugeFileName(int gauge) const;

    InstallationShape m_shape;
    Extensions m_extensions;
    QTemporaryDir m_dir;
    std::vector<int> m_used; // indices of the gauges that panels name
    std::vector<QByteArray> m_unusedPaths;
    qint64 m_unusedBytes = 0;
};
