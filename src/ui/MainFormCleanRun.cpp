#include "MainForm.h"

// The clean run and the backup folder choice. Both run inside runCommand(), which reports a failure
// and takes the progress window down.

void MainForm::cmdClean_Click()
{
}

void MainForm::chkBackup_Click()
{
}
