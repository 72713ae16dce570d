/*
 * Runs the modal backup folder dialog: a drive list and a directory list that start where the
 * process stands, plus Confirm and Cancel. Changing the drive makes the directory list follow it.
 * Confirm writes the open folder into the main window's lblBackupDir and accepts. Cancel unchecks
 * the main window's chkBackup, whose handler runs at once, then empties the label and rejects.
 * Escape is swallowed, so from the keyboard only the two buttons end the dialog.
 */
#include "BackupDirForm.h"

#include "DirListBox.h"
#include "DriveListBox.h"
#include "QtText.h"
#include "Twips.h"
#include "WindowSetup.h"

#include "platform/WinFileSystem.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

BackupDirForm::BackupDirForm(platform::WinFileSystem &fs, QLabel &lblBackupDir, QCheckBox &chkBackup)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_lblBackupDir(lblBackupDir), m_chkBackup(chkBackup)
{
    setWindowTitle(u"Dialtrim"_s);
    setModal(true);
    WindowSetup::useDialogFont(this);
    resize(Twips::size(this, 3990, 3180));
    createControls(fs);
    WindowSetup::setTabOrder({Drive, Dir, cmdConfirm, cmdCancel});
    Drive->setFocus();
    // Centred after resizing and building the controls, so the final size is the one used.
    WindowSetup::centreOnScreen(this);
}

void BackupDirForm::createControls(platform::WinFileSystem &fs)
{
    Label1 = WindowSetup::makeLabel(this, u"Label1"_s, u"Select a backup directory for your gauges"_s,
                                    {240, 120, 2955, 195});
    // The label is shrunk to its text after placement and keeps its placed position.
    Label1->adjustSize();

    // Neither list is set here: both show where the process stands.
    Drive = new DriveListBox(fs, this);
    Drive->setObjectName(u"Drive"_s);
    Twips::place(Drive, 240, 480, 855, 315);

    Dir = new DirListBox(fs, this);
    Dir->setObjectName(u"Dir"_s);
    Twips::place(Dir, 240, 840, 3495, 1665);

    using WindowSetup::EnterKey;
    // Enter presses neither button; DirListBox handles Return itself to open a folder.
    cmdConfirm = WindowSetup::makeButton(this, u"cmdConfirm"_s, u"Confirm"_s, QString(), {1200, 2640, 1215, 375},
                                         EnterKey::PressesNothing);
    cmdCancel = WindowSetup::makeButton(this, u"cmdCancel"_s, u"Cancel"_s, QString(), {2520, 2640, 1215, 375},
                                        EnterKey::PressesNothing);

    connect(Drive, &DriveListBox::changed, this, &BackupDirForm::Drive_Change);
    connect(cmdConfirm, &QPushButton::clicked, this, &BackupDirForm::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &BackupDirForm::cmdCancel_Click);
}

// QDialog takes Escape as "reject", which would close the dialog with chkBackup checked and no
// folder chosen; only the two buttons end a selection.
void BackupDirForm::keyPressEvent(QKeyEvent *event)
{
    // Escape is accepted and dropped here, so QDialog never sees it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- handlers --------------------------------------------------------------------------------------

void BackupDirForm::Drive_Change()
{
    // A drive that is not ready leaves Dir where it was, and nothing is shown.
    Dir->followDrive(Drive->drive());
}

void BackupDirForm::cmdConfirm_Click()
{
    // Dir's path is converted to QString for the label; the main window reads it back after exec()
    // returns.
    m_lblBackupDir.setText(QtText::qt(Dir->path()));
    done(QDialog::Accepted);
}

void BackupDirForm::cmdCancel_Click()
{
    // Unchecking runs the main window's chkBackup_Click at once, while this dialog is still open.
    m_chkBackup.setChecked(false);
    // With the label empty, the main window's chkBackup_Click, resuming after exec(), stores an
    // empty cPathBackup; the unchecking above has already cleared it once.
    m_lblBackupDir.setText(QString());
    done(QDialog::Rejected);
}
