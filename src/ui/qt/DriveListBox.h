#pragma once

#include <QComboBox>

namespace platform {
class WinFileSystem;
}

// The drives of the machine, one entry each ("c: [/home/user/.wine/drive_c]"). Its value begins
// with the drive letter and a colon. Every change of the selected drive, by the user or by
// setDrive(), raises changed() at once, inside the change.
class DriveListBox : public QComboBox
{
    Q_OBJECT

public:
    // Lists the file system's drives and selects the current drive.
    explicit DriveListBox(const platform::WinFileSystem &fs, QWidget *parent = nullptr);

    // The selected entry's text; empty when there are no drives.
    [[nodiscard]] QString drive() const;
    // Selects the drive a text such as "D:" or "d: [/mnt]" names; selecting the drive already
    // selected is no change. Throws platform::PlatformError for a text that names no listed drive.
    void setDrive(const QString &text);

signals:
    void changed();

private:
    [[nodiscard]] int rowOf(const QString &text) const;
};
