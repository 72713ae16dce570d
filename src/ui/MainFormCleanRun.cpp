#include "MainForm.h"

#include "BackupDirForm.h"

#include "analysis/CleanRun.h"

#include <QCheckBox>
#include <QLabel>

// The clean run and the backup folder choice. Both run inside runCommand(), which reports a failure
// and takes the progress window down.

void MainForm::cmdClean_Click()
{
    GauModule::runClean(m_fs, *this, m_msgForm, m_fields);
}

void MainForm::chkBackup_Click()
{
    if (!chkBackup->isChecked()) {
        m_fields.cPathBackup.clear();
        return;
    }
    // A fresh dialog for every selection; it is gone when exec() returns, however it was closed.
    BackupDirForm form(m_fs, *lblBackupDir, *chkBackup);
    form.exec();
    m_fields.cPathBackup = lblBackupDir->text();
}
