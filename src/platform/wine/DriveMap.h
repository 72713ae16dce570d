#pragma once

#include <QChar>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

struct Drive
{
    QChar letter;      // upper case, 'A' to 'Z'
    QString hostRoot;  // absolute host folder the drive stands for, links resolved where possible
    bool ready = true; // false when the target is missing or unreadable: opening it fails
};

// The drive letters of a Wine prefix: the entries "<letter>:" of its dosdevices/ folder
// ("c:" -> "../drive_c", "z:" -> "/"). Device entries such as "d::" are ignored.
// A prefix with drive_c/ but no dosdevices/ has the two drives Wine would link again, C: for its
// drive_c and Z: for "/". Without a prefix there is one drive, C:, standing for "/".
class DriveMap
{
public:
    // The prefix named by WINEPREFIX when set, else ~/.wine.
    [[nodiscard]] static DriveMap fromEnvironment();
    // A prefix folder; one without dosdevices/ or drive_c/ gives the single-drive map (keeping the
    // prefix folder when it exists, for its registry).
    [[nodiscard]] static DriveMap fromPrefix(const QString &prefixFolder);
    // C: -> "/" only.
    [[nodiscard]] static DriveMap singleRoot();

    // The prefix folder the map came from (empty for the single-drive map); the registry lives there.
    [[nodiscard]] const QString &prefixFolder() const noexcept { return m_prefix; }
    // Sorted by letter.
    [[nodiscard]] const std::vector<Drive> &drives() const noexcept { return m_drives; }
    [[nodiscard]] const Drive *drive(QChar letter) const;

    // A host path shown as a Windows path through the drive whose target is its longest prefix
    // ("/home/u/.wine/drive_c/FS98" -> "C:\FS98"); nullopt when no drive covers it, and for a
    // relative path while the process's current folder is unknown (deleted).
    // A drive's root comes out with its backslash ("C:\").
    [[nodiscard]] std::optional<QString> toWindowsPath(const QString &hostPath) const;

    // A drive's current folder as a Windows path: the process's current folder when it lies on the
    // drive, else the drive's root ("D:\").
    [[nodiscard]] QString currentFolder(QChar letter) const;

    // The process's current drive: the drive of the current folder, else C:, else the first drive.
    [[nodiscard]] QChar currentDrive() const;

private:
    [[nodiscard]] std::optional<QString> windowsPathOf(const QString &cleanHostPath) const;

    QString m_prefix;
    std::vector<Drive> m_drives;
};

} // namespace platform
