#pragma once

#include "DialogForm.h"
#include "DialogLoop.h"
#include "DirListBox.h"
#include "DriveListBox.h"

#include <memory>
#include <optional>

class CheckBox;

namespace platform {
class WinFileSystem;
}

// The backup folder dialog: a drive list and a directory list that start at the process's current
// drive and folder, "Confirm" and "Cancel". Shown modal, without title-bar buttons, owned by no
// window; one is made for every selection. It writes its result into the main window's
// lblBackupDir, and "Cancel" unchecks the main window's chkBackup. Enter and Escape do nothing.
// Closing it any other way runs none of its handlers.
class BackupDirForm : public DialogForm
{
public:
    // Loads the dialog, hidden. lblBackupDir and chkBackup are the main window's; they outlive it.
    BackupDirForm(platform::WinFileSystem &fs, HWND lblBackupDir, CheckBox &chkBackup);

    // Shows the dialog and returns when it has been unloaded, whichever way that happened. Until
    // then the program's other windows take no input.
    void showModal();

protected:
    INT_PTR handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // --- handlers ------------------------------------------------------------------------------
    void Drive_Change();
    void cmdConfirm_Click();
    void cmdCancel_Click();

    void onInitDialog();
    void onCommand(int id, int code);
    [[nodiscard]] bool onDialogKey(const MSG &key);
    void unload();

    platform::WinFileSystem &m_fs; // non-owning: one file system serves the whole program
    HWND m_lblBackupDir;           // non-owning: the main window's
    CheckBox &m_chkBackup;         // non-owning: the main window's
    std::optional<DialogLoop::ThreadModal> m_modal;

    std::unique_ptr<DriveListBox> Drive;
    std::unique_ptr<DirListBox> Dir;
};
