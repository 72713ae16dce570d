#include "BackupDirForm.h"

#include "CheckBox.h"
#include "Twips.h"
#include "WinText.h"
#include "WindowSetup.h"
#include "resource.h"

#include <windowsx.h>

BackupDirForm::BackupDirForm(platform::WinFileSystem &fs, HWND lblBackupDir, CheckBox &chkBackup)
    : m_fs(fs), m_lblBackupDir(lblBackupDir), m_chkBackup(chkBackup)
{
    create(IDD_BACKUPDIRFORM, nullptr);
}

void BackupDirForm::showModal()
{
    if (m_window == nullptr)
        return;
    m_modal.emplace(m_window);
    WindowSetup::centreOnScreen(m_window);
    ShowWindow(m_window, SW_SHOWNORMAL);
    SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Drive->handle()), TRUE);
    DialogLoop::runUntilDestroyed(m_window);
    m_modal.reset();
}

// The other windows are enabled before this one goes, so that the activation goes back to them.
void BackupDirForm::unload()
{
    if (m_modal)
        m_modal->end();
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

// --- messages ----------------------------------------------------------------------------------------

INT_PTR BackupDirForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        onInitDialog();
        return TRUE;
    case WM_COMMAND:
        onCommand(GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_CMD(wParam, lParam));
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_BACKUP_DIR || !Dir)
            return FALSE;
        Dir->draw(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    case DialogLoop::WM_DIALOGKEY:
        return SetDlgMsgResult(m_window, message, onDialogKey(*reinterpret_cast<const MSG *>(lParam)));
    case WM_CLOSE:
        unload(); // no handler runs: the check box stays as it is
        return TRUE;
    case WM_DESTROY:
        DialogLoop::removeDialog(m_window);
        return FALSE;
    default:
        return FALSE;
    }
}

void BackupDirForm::onInitDialog()
{
    DialogLoop::addDialog(m_window);
    WindowSetup::useDialogFont(m_window);
    Twips::setClientSize(m_window, 3990, 3180);

    const HWND label1 = control(IDC_BACKUP_LABEL1);
    Twips::place(label1, 240, 120, 2955, 195);
    WindowSetup::fitToText(label1);

    // Neither list is set here: both show where the process stands.
    const HWND drive = control(IDC_BACKUP_DRIVE);
    Twips::place(drive, 240, 480, 855, 315);
    Drive = std::make_unique<DriveListBox>(drive, m_fs, 315, [this] { Drive_Change(); });
    const HWND dir = control(IDC_BACKUP_DIR);
    Twips::place(dir, 240, 840, 3495, 1665);
    Dir = std::make_unique<DirListBox>(dir, m_fs, [] {}); // the dialog's list has no handler

    Twips::place(control(IDC_BACKUP_CMDCONFIRM), 1200, 2640, 1215, 375);
    Twips::place(control(IDC_BACKUP_CMDCANCEL), 2520, 2640, 1215, 375);
}

void BackupDirForm::onCommand(int id, int code)
{
    switch (id) {
    case IDC_BACKUP_DRIVE:
        if (code == CBN_SELCHANGE)
            Drive->selectionChanged();
        break;
    case IDC_BACKUP_DIR:
        if (code == LBN_DBLCLK)
            Dir->openHighlighted();
        break;
    case IDC_BACKUP_CMDCONFIRM:
        if (code == BN_CLICKED)
            cmdConfirm_Click();
        break;
    case IDC_BACKUP_CMDCANCEL:
        if (code == BN_CLICKED)
            cmdCancel_Click();
        break;
    default:
        break;
    }
}

// No button is the default or the cancel button: Enter and Escape press none, and Escape does not
// close the dialog. Enter on the directory list opens the highlighted folder.
bool BackupDirForm::onDialogKey(const MSG &key)
{
    if (key.message == WM_KEYDOWN && key.wParam == VK_RETURN && key.hwnd == Dir->handle())
        Dir->openHighlighted();
    return true;
}

// --- handlers --------------------------------------------------------------------------------------

void BackupDirForm::Drive_Change()
{
    Dir->followDrive(Drive->drive());
}

void BackupDirForm::cmdConfirm_Click()
{
    WinText::setWindowText(m_lblBackupDir, Dir->path());
    unload();
}

void BackupDirForm::cmdCancel_Click()
{
    // Unchecking runs the main window's chkBackup_Click at once, while this dialog is still open.
    m_chkBackup.setChecked(false);
    WinText::setWindowText(m_lblBackupDir, u"");
    unload();
}
