#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::wine {

struct Drive
{
    char16_t letter = u'C'; // upper case, 'A' to 'Z'
    std::string hostRoot;   // absolute host folder the drive stands for, links resolved where possible
    bool ready = true;      // false when the target is missing or unreadable: opening it fails
};

// The drive letters of a Wine prefix: the entries "<letter>:" of its dosdevices/ folder
// ("c:" -> "../drive_c", "z:" -> "/"). Device entries such as "d::" are ignored.
// A prefix with drive_c/ but no dosdevices/ has the two drives Wine would link again, C: for its
// drive_c and Z: for "/". Without a prefix there is one drive, C:, standing for "/".
// Host paths are the host's bytes.
class DriveMap
{
public:
    // The prefix named by WINEPREFIX when set, else ~/.wine.
    [[nodiscard]] static DriveMap fromEnvironment();
    // A prefix folder; one without dosdevices/ or drive_c/ gives the single-drive map (keeping the
    // prefix folder when it exists, for its registry).
    [[nodiscard]] static DriveMap fromPrefix(const std::string &prefixFolder);
    // C: -> "/" only.
    [[nodiscard]] static DriveMap singleRoot();

    // The prefix folder the map came from (empty for the single-drive map); the registry lives there.
    [[nodiscard]] const std::string &prefixFolder() const noexcept { return m_prefix; }
    // Sorted by letter.
    [[nodiscard]] const std::vector<Drive> &drives() const noexcept { return m_drives; }
    [[nodiscard]] const Drive *drive(char16_t letter) const;

    // A host path shown as a Windows path through the drive whose target is its longest prefix
    // ("/home/u/.wine/drive_c/FS98" -> "C:\FS98"); nullopt when no drive covers it, and for a
    // relative path while the process's current folder is unknown (deleted).
    // A drive's root comes out with its backslash ("C:\").
    [[nodiscard]] std::optional<std::u16string> toWindowsPath(const std::string &hostPath) const;

    // A drive's current folder as a Windows path: the process's current folder when it lies on the
    // drive, else the drive's root ("D:\").
    [[nodiscard]] std::u16string currentFolder(char16_t letter) const;

    // The process's current drive: the drive of the current folder, else C:, else the first drive.
    [[nodiscard]] char16_t currentDrive() const;

private:
    [[nodiscard]] std::optional<std::u16string> windowsPathOf(const std::string &cleanHostPath) const;

    std::string m_prefix;
    std::vector<Drive> m_drives;
};

} // namespace platform::wine
