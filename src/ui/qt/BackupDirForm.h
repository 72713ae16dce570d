#pragma once

#include <QDialog>

class DirListBox;
class DriveListBox;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace platform {
class WinFileSystem;
}

// The backup folder dialog: a drive list and a directory list that start at the process's current
// drive and folder, "Confirm" and "Cancel". Shown modal, without title-bar buttons; one is made for
// every selection. It writes its result into the main window's lblBackupDir, and "Cancel" unchecks
// the main window's chkBackup. Enter and Escape do nothing. Closing it any other way runs none of
// its handlers.
class BackupDirForm : public QDialog
{
    Q_OBJECT

public:
    // lblBackupDir and chkBackup are the main window's; they outlive the dialog.
    BackupDirForm(platform::WinFileSystem &fs, QLabel &lblBackupDir, QCheckBox &chkBackup);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // --- handlers ------------------------------------------------------------------------------
    void Drive_Change();
    void cmdConfirm_Click();
    void cmdCancel_Click();

    void createControls(platform::WinFileSystem &fs);

    QLabel &m_lblBackupDir; // non-owning: the main window's
    QCheckBox &m_chkBackup; // non-owning: the main window's

    // non-owning: the dialog owns its controls
    QLabel *Label1 = nullptr;
    DriveListBox *Drive = nullptr;
    DirListBox *Dir = nullptr;
    QPushButton *cmdConfirm = nullptr;
    QPushButton *cmdCancel = nullptr;
};
