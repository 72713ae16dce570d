#include "BackupDirForm.h"

#include "DirListBox.h"
#include "DriveListBox.h"
#include "Twips.h"

#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <array>

using namespace Qt::StringLiterals;

BackupDirForm::BackupDirForm(platform::WinFileSystem &fs, QLabel &lblBackupDir, QCheckBox &chkBackup)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_lblBackupDir(lblBackupDir), m_chkBackup(chkBackup)
{
    setWindowTitle(u"Dialtrim"_s);
    setWindowIcon(QIcon(u":/icons/dialtrim.png"_s));
    setModal(true);
    QFont font = this->font();
    font.setPointSizeF(8.25);
    setFont(font);
    resize(Twips::size(this, 3990, 3180));
    createControls(fs);
    setFocusOrder();
    Drive->setFocus();
    centreOnScreen();
}

void BackupDirForm::createControls(platform::WinFileSystem &fs)
{
    Label1 = new QLabel(u"Select a backup directory for your gauges"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setTextFormat(Qt::PlainText);
    Twips::place(Label1, 240, 120, 2955, 195);
    Label1->adjustSize();

    // Neither list is set here: both show where the process stands.
    Drive = new DriveListBox(fs.drives(), this);
    Drive->setObjectName(u"Drive"_s);
    Twips::place(Drive, 240, 480, 855, 315);

    Dir = new DirListBox(fs, this);
    Dir->setObjectName(u"Dir"_s);
    Twips::place(Dir, 240, 840, 3495, 1665);

    cmdConfirm = addButton(u"cmdConfirm"_s, u"Confirm"_s, 1200);
    cmdCancel = addButton(u"cmdCancel"_s, u"Cancel"_s, 2520);

    connect(Drive, &DriveListBox::changed, this, &BackupDirForm::Drive_Change);
    connect(cmdConfirm, &QPushButton::clicked, this, &BackupDirForm::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &BackupDirForm::cmdCancel_Click);
}

QPushButton *BackupDirForm::addButton(const QString &name, const QString &caption, int left)
{
    auto *button = new QPushButton(caption, this); // the dialog owns it
    button->setObjectName(name);
    // Enter presses neither button.
    button->setAutoDefault(false);
    button->setDefault(false);
    Twips::place(button, left, 2640, 1215, 375);
    return button;
}

void BackupDirForm::setFocusOrder()
{
    const std::array<QWidget *, 4> order{Drive, Dir, cmdConfirm, cmdCancel};
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// QDialog takes Escape as "reject", which would close the dialog with chkBackup checked and no
// folder chosen; only the two buttons end a selection.
void BackupDirForm::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BackupDirForm::centreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

// --- handlers --------------------------------------------------------------------------------------

void BackupDirForm::Drive_Change()
{
    try {
        Dir->setPath(Drive->drive());
    } catch (const platform::PlatformError &) {
        // A drive that is not ready: Dir keeps its folder, and nothing is said.
    }
}

void BackupDirForm::cmdConfirm_Click()
{
    m_lblBackupDir.setText(Dir->path());
    done(QDialog::Accepted);
}

void BackupDirForm::cmdCancel_Click()
{
    // Unchecking runs the main window's chkBackup_Click at once, while this dialog is still open.
    m_chkBackup.setChecked(false);
    m_lblBackupDir.setText(QString());
    done(QDialog::Rejected);
}
