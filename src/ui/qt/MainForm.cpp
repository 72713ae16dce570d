/*
 * Builds the main window from WindowSetup helpers and fixed placements, connects its controls, and
 * serves as the view that the analysis and clean runs fill with the gauge list, the space text and
 * message boxes. Every handler passes through runCommand. While m_commandDepth marks a command in
 * progress, nested handlers run inline and button clicks that arrive are dropped. Any
 * std::exception is reported once, by the outermost call, after the progress window is unloaded. A
 * drive change makes Dir follow, each Dir change decides whether Test and Clean are usable, and
 * QtText converts text between std::u16string and QString at each boundary.
 */
#include "MainForm.h"

#include "BackupDirForm.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "MsgBox.h"
#include "QtText.h"
#include "SortedListBox.h"
#include "Twips.h"
#include "WindowSetup.h"
#include "frmAbout.h"

#include "analysis/AnalysisRun.h"
#include "analysis/CleanRun.h"
#include "analysis/GauListOrder.h"
#include "install/Installation.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <exception>

using namespace Qt::StringLiterals;
using QtText::qt;

namespace {

// The captions were sized for MS Sans Serif, which is narrower than the usual Linux fonts.
void semiCondense(QWidget *window)
{
    QFont font = window->font();
    font.setStretch(QFont::SemiCondensed);
    window->setFont(font);
}

// Narrows a control's font until its caption fits the width it was given.
void condenseToFit(QWidget *widget)
{
    // Each pass checks the fit first, so a caption that fits keeps its font; no check follows
    // ExtraCondensed, so a caption still too wide stays extra-condensed.
    for (const int stretch : {QFont::Condensed, QFont::ExtraCondensed}) {
        if (widget->sizeHint().width() <= widget->width())
            return;
        QFont font = widget->font();
        font.setStretch(stretch);
        widget->setFont(font);
    }
}

// GauList's order, on the texts as the list holds them.
bool gauListLess(const QString &a, const QString &b)
{
    // Adapts GauModule::gauListLess, which takes string views, to the QString rows that
    // SortedListBox compares.
    return GauModule::gauListLess(QtText::view(a), QtText::view(b));
}

} // namespace

// m_registry is kept for Form_Load's start folder. Controls exist before the tab order and the
// connections, which use the control pointers, so nothing raised while they are built reaches a
// handler.
MainForm::MainForm(platform::WinFileSystem &fs, const platform::Registry &registry, QWidget *parent)
    : QWidget(parent), m_fs(fs), m_registry(registry)
{
    setWindowTitle(u"Dialtrim v1.3"_s);
    WindowSetup::useDialogFont(this);
    // Runs after useDialogFont and narrows the font that it set.
    semiCondense(this);
    resize(Twips::size(this, 5535, 4500));

    createSelectors();
    createCommands();
    createResults();
    // Clean comes before Test and the check box is last, unlike the layout order.
    WindowSetup::setTabOrder({Drive, Dir, cmdClean, cmdTest, GauList, cmdAbout, chkBackup});
    connectHandlers();
    Drive->setFocus();
    WindowSetup::centreOnScreen(this);
}

MainForm::~MainForm() = default;

void MainForm::load()
{
    // Inside runCommand, an exception from Form_Load becomes a critical message box instead of
    // leaving load().
    runCommand([this] { Form_Load(); });
}

void MainForm::runCommand(const std::function<void()> &command)
{
    // A nested call, such as Drive_Change raised during Form_Load, runs inline with no catch, so
    // its exception is reported once by the outermost call.
    if (m_commandDepth > 0) {
        command();
        return;
    }
    ++m_commandDepth;
    // Destroyed on return, after the catch block, so m_commandDepth stays 1 while the failure's
    // message box runs its event loop and clicks keep being dropped.
    const auto leave = qScopeGuard([this] { --m_commandDepth; });
    try {
        command();
    } catch (const std::exception &error) {
        // One catch covers every std::exception, PlatformError included; platform::messageOf
        // supplies the text.
        reportFailure(platform::messageOf(error));
    }
}

void MainForm::reportFailure(std::u16string_view message)
{
    m_msgForm.unload();
    refresh();
    // The progress window is destroyed and this window repainted before the modal box appears.
    msgBox(message, GauModule::Msg::Critical, GauModule::Msg::Title);
}

// --- controls --------------------------------------------------------------------------------------

void MainForm::createSelectors()
{
    lblFS98 = WindowSetup::makeLabel(this, u"lblFS98"_s,
                                     u"Please select the directory in wich your Flight Simulator 98 resides..."_s,
                                     {120, 120, 5355, 255});
    lblFS98->setWordWrap(true);

    Drive = new DriveListBox(m_fs, this);
    Drive->setObjectName(u"Drive"_s);
    Twips::place(Drive, 120, 480, 855, 315);

    chkBackup = new QCheckBox(u"&Backup to"_s, this);
    chkBackup->setObjectName(u"chkBackup"_s);
    Twips::place(chkBackup, 1080, 480, 1095, 255);
    // Runs after place(), so width() is the placed width that the caption must fit.
    condenseToFit(chkBackup);

    // Empty until the backup dialog writes a confirmed folder into it.
    lblBackupDir = WindowSetup::makeLabel(this, u"lblBackupDir"_s, QString(), {2160, 480, 3375, 255});

    Dir = new DirListBox(m_fs, this);
    Dir->setObjectName(u"Dir"_s);
    Twips::place(Dir, 120, 840, 4095, 1890);
}

void MainForm::createCommands()
{
    using WindowSetup::EnterKey;
    // Enter presses none of the three commands; they share the column at left 4320 and differ only
    // in their tops.
    cmdTest = WindowSetup::makeButton(this, u"cmdTest"_s, u"&Test"_s,
                                      u"Search for unused gauges and fill the list below"_s, {4320, 840, 1095, 375},
                                      EnterKey::PressesNothing);
    cmdClean = WindowSetup::makeButton(this, u"cmdClean"_s, u"&Clean now!!!"_s,
                                       u"Search for unused guages and delete them"_s, {4320, 1320, 1095, 375},
                                       EnterKey::PressesNothing);
    cmdAbout = WindowSetup::makeButton(this, u"cmdAbout"_s, u"&About"_s, QString(), {4320, 2400, 1095, 375},
                                       EnterKey::PressesNothing);
}

void MainForm::createResults()
{
    Label2 = WindowSetup::makeLabel(this, u"Label2"_s, u"Gauges found:"_s, {120, 2880, 1260, 195});
    QFont bold = Label2->font();
    bold.setWeight(QFont::Bold);
    Label2->setFont(bold);
    Label2->adjustSize();

    Label3 = WindowSetup::makeLabel(this, u"Label3"_s, u"( Gauges marked with a \"*\" will be deleted... )"_s,
                                    {1440, 2880, 3210, 195});
    Label3->adjustSize();

    // The list keeps its rows ordered by the adapter above as they are added.
    GauList = new SortedListBox(&gauListLess, this);
    GauList->setObjectName(u"GauList"_s);
    Twips::place(GauList, 120, 3120, 5295, 1035);

    // Filled by setSpaceText during a run.
    lblSpace = WindowSetup::makeLabel(this, u"lblSpace"_s, QString(), {120, 4200, 5295, 255});
}

void MainForm::connectHandlers()
{
    // List changes go through runCommand without the depth check, so when they are raised inside
    // another command they still run, inline.
    connect(Drive, &DriveListBox::changed, this, [this] { runCommand([this] { Drive_Change(); }); });
    connect(Dir, &DirListBox::changed, this, [this] { runCommand([this] { Dir_Change(); }); });
    // A click that reaches a button while a command runs (through a timer or a message box's
    // event loop) is dropped: commands never interleave.
    const auto onClick = [this](QPushButton *button, void (MainForm::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            if (m_commandDepth == 0)
                runCommand([this, handler] { (this->*handler)(); });
        });
    };
    onClick(cmdTest, &MainForm::cmdTest_Click);
    onClick(cmdClean, &MainForm::cmdClean_Click);
    onClick(cmdAbout, &MainForm::cmdAbout_Click);
    // The check box's click runs on every change of its value, also one the program makes.
    connect(chkBackup, &QCheckBox::toggled, this, [this] { runCommand([this] { chkBackup_Click(); }); });
}

// --- what the runs use -------------------------------------------------------------------------------

std::u16string MainForm::dirPath() const
{
    // Reached by the runs through *this: the folder open in Dir.
    return Dir->path();
}

void MainForm::clearGauList()
{
    GauList->clear();
}

void MainForm::addGauListItem(std::u16string_view item)
{
    // Converted and inserted at its sorted place rather than appended.
    GauList->addSorted(qt(item));
}

void MainForm::setSpaceText(std::u16string_view text)
{
    lblSpace->setText(qt(text));
}

void MainForm::refresh()
{
    // repaint() paints at once, even while a run keeps the event loop busy; a hidden window is
    // skipped.
    if (isVisible())
        repaint();
}

int MainForm::msgBox(std::u16string_view prompt, int flags, std::u16string_view title)
{
    // Both texts are converted to QString; the result is whatever MsgBox::show returns.
    return MsgBox::show(this, qt(prompt), flags, qt(title));
}

// --- handlers --------------------------------------------------------------------------------------
// Each runs inside runCommand(), which reports a failure and takes the progress window down.

void MainForm::Form_Load()
{
    // Resets the backup path and the clean count that the runs share before anything else can
    // fail.
    m_fields.cPathBackup.clear();
    m_fields.nGauToClean = 0;
    // Throws PlatformError when no C: is listed; the outer runCommand reports it and SetStartDir
    // is skipped. A selection that changes the drive first raises Drive_Change inline.
    Drive->setDrive(u"C:"_s);
    // Places Dir at a start folder, given the registry.
    GauModule::SetStartDir(m_registry, *Dir);
}

void MainForm::Drive_Change()
{
    // A drive that is not ready leaves Dir where it was, and nothing is shown.
    Dir->followDrive(Drive->drive());
}

void MainForm::Dir_Change()
{
    const bool found = GauModule::IsFS98Dir(m_fs, *Dir);
    // Test and Clean are enabled only when IsFS98Dir accepts Dir's folder; fs98DirText gives the
    // label for either case.
    lblFS98->setText(qt(GauModule::fs98DirText(found)));
    cmdTest->setEnabled(found);
    cmdClean->setEnabled(found);
}

void MainForm::cmdTest_Click()
{
    // m_fields is the state shared with the clean run and with chkBackup_Click.
    GauModule::runAnalysis(m_fs, *this, m_msgForm, m_fields);
}

void MainForm::cmdClean_Click()
{
    GauModule::runClean(m_fs, *this, m_msgForm, m_fields);
}

void MainForm::chkBackup_Click()
{
    // Reached both when the user unchecks the box and, inline while the dialog is still open,
    // through Cancel's setChecked(false).
    if (!chkBackup->isChecked()) {
        m_fields.cPathBackup.clear();
        return;
    }
    // A fresh dialog for every selection; it is gone when exec() returns, however it was closed.
    BackupDirForm form(m_fs, *lblBackupDir, *chkBackup);
    // exec() runs a nested event loop while m_commandDepth is 1, so the main window's command
    // buttons drop any clicks.
    form.exec();
    // Confirm leaves the chosen folder in the label and Cancel leaves it empty, so this stores
    // either the choice or nothing.
    m_fields.cPathBackup = QtText::u16(lblBackupDir->text());
}

void MainForm::cmdAbout_Click()
{
    frmAbout::showAbout();
}
