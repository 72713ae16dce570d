/*
 * Builds the main window's controls at fixed positions, wires their signals to handlers, and
 * serves as the view that the analysis and clean runs write into. Every handler goes through
 * runCommand, which counts nesting in m_commandDepth. Only the outermost call catches, so a
 * failure anywhere in a chain of handlers is reported once, after the progress window is unloaded.
 * A change of drive moves the directory list, and each directory change re-checks the folder and
 * enables or disables Test and Clean. load() runs Form_Load the same way: it resets the shared run
 * fields, then selects drive C: and the start folder.
 */
#include "MainForm.h"

#include "DirListBox.h"
#include "DriveListBox.h"
#include "MsgBox.h"
#include "SortedListBox.h"
#include "Twips.h"
#include "frmAbout.h"

#include "analysis/AnalysisRun.h"
#include "analysis/GauListOrder.h"
#include "install/Installation.h"
#include "platform/PlatformError.h"
#include "platform/WinFileSystem.h"

#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

#include <array>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Title of the critical message box that reportFailure shows.
const QString kTitle = u"Dialtrim"_s;

// The platform font at the classic dialog size, semi-condensed: the captions were sized for
// MS Sans Serif, which is narrower than the usual Linux fonts.
QFont formFont(QFont font)
{
    font.setPointSizeF(8.25);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

// Narrows a control's font until its caption fits the width it was given.
void condenseToFit(QWidget *widget)
{
    // Each pass checks the fit first, so a caption that already fits keeps its font; no check
    // follows ExtraCondensed, so a caption still too wide stays extra-condensed.
    for (const int stretch : {QFont::Condensed, QFont::ExtraCondensed}) {
        if (widget->sizeHint().width() <= widget->width())
            return;
        QFont font = widget->font();
        font.setStretch(stretch);
        widget->setFont(font);
    }
}

} // namespace

// Controls are created before the tab order and the connections, which both dereference the
// control pointers; because connecting comes last, nothing the controls raise while being built
// reaches a handler.
MainForm::MainForm(platform::WinFileSystem &fs, QWidget *parent) : QWidget(parent), m_fs(fs)
{
    setWindowTitle(u"Dialtrim v1.3"_s);
    setWindowIcon(QIcon(u":/icons/dialtrim.png"_s));
    setFont(formFont(font()));
    resize(Twips::size(this, 5535, 4500));

    createSelectors();
    createCommands();
    createResults();
    setFocusOrder();
    connectHandlers();
    Drive->setFocus();
    centreOnScreen();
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
    // A nested call, such as Drive_Change raised by Form_Load's drive selection, runs inline with
    // no catch of its own, so its exception reaches the outermost call and is reported there once.
    if (m_commandDepth > 0) {
        command();
        return;
    }
    ++m_commandDepth;
    // The guard is destroyed when the function returns, after any catch block, so m_commandDepth
    // is still 1 while reportFailure's message box runs its event loop, and clicks are dropped; it
    // also undoes the increment when command throws something neither catch takes.
    const auto leave = qScopeGuard([this] { --m_commandDepth; });
    try {
        command();
    } catch (const platform::PlatformError &error) {
        // PlatformError is caught first so its own message is used; any other std::exception
        // reports what() decoded from the local 8-bit encoding.
        reportFailure(error.message());
    } catch (const std::exception &error) {
        reportFailure(QString::fromLocal8Bit(error.what()));
    }
}

void MainForm::reportFailure(const QString &message)
{
    // The progress window is destroyed and this window repainted before the modal message box
    // appears.
    m_msgForm.unload();
    refresh();
    msgBox(message, GauModule::Msg::Critical, kTitle);
}

// --- controls --------------------------------------------------------------------------------------

void MainForm::createSelectors()
{
    lblFS98 = addLabel(u"lblFS98"_s,
                       u"Please select the directory in wich your Flight Simulator 98 resides..."_s);
    lblFS98->setWordWrap(true);
    Twips::place(lblFS98, 120, 120, 5355, 255);

    Drive = new DriveListBox(m_fs.drives(), this);
    Drive->setObjectName(u"Drive"_s);
    Twips::place(Drive, 120, 480, 855, 315);

    chkBackup = new QCheckBox(u"&Backup to"_s, this);
    chkBackup->setObjectName(u"chkBackup"_s);
    Twips::place(chkBackup, 1080, 480, 1095, 255);
    // Runs after place(), so width() is the placed width that the caption must fit.
    condenseToFit(chkBackup);

    // Empty until the backup dialog writes a confirmed folder into it.
    lblBackupDir = addLabel(u"lblBackupDir"_s, QString());
    Twips::place(lblBackupDir, 2160, 480, 3375, 255);

    Dir = new DirListBox(m_fs, this);
    Dir->setObjectName(u"Dir"_s);
    Twips::place(Dir, 120, 840, 4095, 1890);
}

void MainForm::createCommands()
{
    // The three buttons share one column; only their tops differ: 840, 1320 and 2400.
    cmdTest = addButton(u"cmdTest"_s, u"&Test"_s,
                        u"Search for unused gauges and fill the list below"_s, 840);
    cmdClean = addButton(u"cmdClean"_s, u"&Clean now!!!"_s,
                         u"Search for unused guages and delete them"_s, 1320);
    cmdAbout = addButton(u"cmdAbout"_s, u"&About"_s, QString(), 2400);
}

void MainForm::createResults()
{
    Label2 = addLabel(u"Label2"_s, u"Gauges found:"_s);
    QFont bold = Label2->font();
    bold.setWeight(QFont::Bold);
    Label2->setFont(bold);
    Twips::place(Label2, 120, 2880, 1260, 195);
    Label2->adjustSize();

    Label3 = addLabel(u"Label3"_s, u"( Gauges marked with a \"*\" will be deleted... )"_s);
    Twips::place(Label3, 1440, 2880, 3210, 195);
    Label3->adjustSize();

    // The list keeps its rows ordered by GauModule::gauListLess as they are added.
    GauList = new SortedListBox(&GauModule::gauListLess, this);
    GauList->setObjectName(u"GauList"_s);
    Twips::place(GauList, 120, 3120, 5295, 1035);

    // Filled by setSpaceText during a run.
    lblSpace = addLabel(u"lblSpace"_s, QString());
    Twips::place(lblSpace, 120, 4200, 5295, 255);
}

QPushButton *MainForm::addButton(const QString &name, const QString &caption, const QString &toolTip, int top)
{
    auto *button = new QPushButton(caption, this); // the window owns it
    button->setObjectName(name);
    button->setToolTip(toolTip);
    // Enter and Escape trigger no command.
    button->setAutoDefault(false);
    button->setDefault(false);
    // Every command button sits at left 4320 and is 1095 wide and 375 high.
    Twips::place(button, 4320, top, 1095, 375);
    return button;
}

QLabel *MainForm::addLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text, this); // the window owns it
    label->setObjectName(name);
    // Plain text, so a caption or file name is shown literally and never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void MainForm::setFocusOrder()
{
    // The tab order differs from the layout: Clean comes before Test and the check box is last.
    // The loop links each neighbouring pair, six links for seven widgets.
    const std::array<QWidget *, 7> order{Drive, Dir, cmdClean, cmdTest, GauList, cmdAbout, chkBackup};
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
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

void MainForm::centreOnScreen()
{
    // The top-left corner moves by the difference of the two centres, which puts the window's
    // centre on the available area's centre; with no screen the window stays where it is.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// --- what the runs use -------------------------------------------------------------------------------

QString MainForm::dirPath() const
{
    // Reached by the runs through *this: the folder open in Dir.
    return Dir->path();
}

void MainForm::clearGauList()
{
    GauList->clear();
}

void MainForm::addGauListItem(const QString &item)
{
    // Inserted at its sorted place rather than appended.
    GauList->addSorted(item);
}

void MainForm::setSpaceText(const QString &text)
{
    lblSpace->setText(text);
}

void MainForm::refresh()
{
    // repaint() paints at once, even while a run keeps the event loop busy; a hidden window is
    // skipped.
    if (isVisible())
        repaint();
}

int MainForm::msgBox(const QString &prompt, int flags, const QString &title)
{
    // Returns whatever MsgBox::show returns for the prompt, flags and title given.
    return MsgBox::show(this, prompt, flags, title);
}

// --- handlers --------------------------------------------------------------------------------------

void MainForm::Form_Load()
{
    // Resets the backup path and the clean count that the runs share, then selects C:. A selection
    // that changes the drive raises Drive_Change, which runs inline here because m_commandDepth is
    // already 1, before SetStartDir places Dir.
    m_fields.cPathBackup.clear();
    m_fields.nGauToClean = 0;
    Drive->setDrive(u"C:"_s);
    GauModule::SetStartDir(m_fs.drives(), *Dir);
}

void MainForm::Drive_Change()
{
    try {
        // Dir opens the current folder of the drive named by the drive list's text.
        Dir->setPath(Drive->drive());
    } catch (const platform::PlatformError &) {
        // A drive that is not ready: Dir keeps its folder, and nothing is said.
    }
}

void MainForm::Dir_Change()
{
    // Test and Clean are enabled only when IsFS98Dir accepts Dir's folder; the label says which
    // case holds.
    const bool found = GauModule::IsFS98Dir(m_fs, *Dir);
    lblFS98->setText(found ? u"Flight Simulator 98 found"_s
                           : u"Invalid Flight Simulator 98 directory"_s);
    cmdTest->setEnabled(found);
    cmdClean->setEnabled(found);
}

void MainForm::cmdTest_Click()
{
    // m_fields is the state shared with the clean run and with chkBackup_Click.
    GauModule::runAnalysis(m_fs, *this, m_msgForm, m_fields);
}

void MainForm::cmdAbout_Click()
{
    frmAbout::showAbout();
}
