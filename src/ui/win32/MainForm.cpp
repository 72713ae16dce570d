/*
 * Builds the main window from its template, places its controls in twips and routes their
 * notifications to handlers. Every handler runs inside runCommand(), which counts nesting in
 * m_commandDepth. Only the outermost call catches and reports a failure, so a change handler
 * started by another command throws up to that command. Button clicks are dropped and closing is
 * refused while a command runs. The window also serves the analysis and clean runs with its path,
 * gauge list, space label, repainting and message boxes, and shares m_fields and m_msgForm with
 * them.
 */
#include "MainForm.h"

#include "BackupDirForm.h"
#include "DialogLoop.h"
#include "MsgBox.h"
#include "Twips.h"
#include "WinText.h"
#include "WindowSetup.h"
#include "frmAbout.h"
#include "resource.h"

#include "analysis/AnalysisRun.h"
#include "analysis/CleanRun.h"
#include "install/Installation.h"
#include "platform/win32/WideText.h"

#include <windowsx.h>

#include <exception>

MainForm::MainForm(platform::WinFileSystem &fs, const platform::Registry &registry) : m_fs(fs), m_registry(registry)
{
    // WM_INITDIALOG runs inside create(), so every control and list exists when the constructor
    // returns.
    create(IDD_MAINFORM, nullptr);
}

void MainForm::load()
{
    // Going through runCommand() makes a failure of Form_Load a message box instead of an
    // exception out of load().
    runCommand([this] { Form_Load(); });
}

void MainForm::show()
{
    WindowSetup::centreOnScreen(m_window);
    ShowWindow(m_window, SW_SHOWNORMAL);
    // An lParam of TRUE makes wParam a window handle, so the focus goes to the drive list.
    SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Drive->handle()), TRUE);
    UpdateWindow(m_window);
}

void MainForm::runCommand(const std::function<void()> &command)
{
    // A nested command runs bare: its failure propagates to the outermost runCommand() and is
    // reported once.
    if (m_commandDepth > 0) {
        command();
        return;
    }
    ++m_commandDepth;
    // The depth is decremented only after the catch block. The message box in reportFailure() is
    // therefore shown while the depth is still 1, and clicks made during it are dropped.
    struct Leave
    {
        int &depth;
        ~Leave() { --depth; }
    } leave{m_commandDepth};
    try {
        command();
    } catch (...) {
        reportFailure(MsgBox::failureMessage(std::current_exception()));
    }
}

void MainForm::reportFailure(std::u16string_view message)
{
    // m_msgForm is unloaded and the window repainted before the error box opens.
    m_msgForm.unload();
    refresh();
    msgBox(message, GauModule::Msg::Critical, GauModule::Msg::Title);
}

// --- controls --------------------------------------------------------------------------------------

HWND MainForm::placed(int id, int left, int top, int width, int height) const
{
    const HWND window = control(id);
    Twips::place(window, left, top, width, height);
    return window;
}

void MainForm::createSelectors()
{
    lblFS98 = placed(IDC_MAIN_LBLFS98, 120, 120, 5355, 255); // wraps its words, as every label here
    // Each control's change callback goes through runCommand(). A change made by program code,
    // such as setDrive() in Form_Load, therefore nests inside the command that made it.
    Drive = std::make_unique<DriveListBox>(placed(IDC_MAIN_DRIVE, 120, 480, 855, 315), m_fs, 315,
                                           [this] { runCommand([this] { Drive_Change(); }); });
    chkBackup = std::make_unique<CheckBox>(placed(IDC_MAIN_CHKBACKUP, 1080, 480, 1095, 255),
                                           [this] { runCommand([this] { chkBackup_Click(); }); });
    lblBackupDir = placed(IDC_MAIN_LBLBACKUPDIR, 2160, 480, 3375, 255);
    Dir = std::make_unique<DirListBox>(placed(IDC_MAIN_DIR, 120, 840, 4095, 1890), m_fs,
                                       [this] { runCommand([this] { Dir_Change(); }); });
}

void MainForm::createCommands()
{
    cmdTest = placed(IDC_MAIN_CMDTEST, 4320, 840, 1095, 375);
    cmdClean = placed(IDC_MAIN_CMDCLEAN, 4320, 1320, 1095, 375);
    cmdAbout = placed(IDC_MAIN_CMDABOUT, 4320, 2400, 1095, 375);
    const HWND toolTips = WindowSetup::createToolTips(m_window);
    WindowSetup::addToolTip(toolTips, cmdTest, u"Search for unused gauges and fill the list below");
    WindowSetup::addToolTip(toolTips, cmdClean, u"Search for unused guages and delete them");
}

void MainForm::createResults()
{
    Label2 = placed(IDC_MAIN_LABEL2, 120, 2880, 1260, 195);
    // The bold font is set before fitToText(), so the fitted size is that of the bold text.
    WindowSetup::setFont(Label2, WindowSetup::Font::DialogBold);
    WindowSetup::fitToText(Label2);
    Label3 = placed(IDC_MAIN_LABEL3, 1440, 2880, 3210, 195);
    WindowSetup::fitToText(Label3);
    GauList = placed(IDC_MAIN_GAULIST, 120, 3120, 5295, 1035); // LBS_SORT: the system's order
    lblSpace = placed(IDC_MAIN_LBLSPACE, 120, 4200, 5295, 255);
}

// --- messages ----------------------------------------------------------------------------------------

INT_PTR MainForm::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        onInitDialog();
        return TRUE;
    case WM_COMMAND:
        onCommand(GET_WM_COMMAND_ID(wParam, lParam), GET_WM_COMMAND_CMD(wParam, lParam));
        return TRUE;
    case WM_DRAWITEM:
        // Returns FALSE for another control's WM_DRAWITEM, and for one that arrives before Dir
        // exists.
        if (wParam != IDC_MAIN_DIR || !Dir)
            return FALSE;
        Dir->draw(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    case DialogLoop::WM_DIALOGKEY:
        // The bool goes into DWLP_MSGRESULT, where DialogLoop's translate() reads it back as the
        // reply.
        return SetDlgMsgResult(m_window, message, onDialogKey(*reinterpret_cast<const MSG *>(lParam)));
    case WM_CLOSE:
        onClose();
        return TRUE;
    case WM_DESTROY:
        DialogLoop::removeDialog(m_window);
        // Removing the main window can post the quit message, if it was the last program window.
        DialogLoop::programWindowClosed(m_window);
        return FALSE;
    default:
        return FALSE;
    }
}

void MainForm::onInitDialog()
{
    DialogLoop::addDialog(m_window);
    DialogLoop::programWindowOpened(m_window);
    WindowSetup::useProgramIcon(m_window);
    WindowSetup::useDialogFont(m_window);
    Twips::setClientSize(m_window, 5535, 4500);
    createSelectors();
    createCommands();
    createResults();
}

void MainForm::onCommand(int id, int code)
{
    switch (id) {
    case IDC_MAIN_DRIVE:
        if (code == CBN_SELCHANGE)
            runCommand([this] { Drive->selectionChanged(); });
        break;
    case IDC_MAIN_DIR:
        if (code == LBN_DBLCLK)
            runCommand([this] { Dir->openHighlighted(); });
        break;
    case IDC_MAIN_CHKBACKUP:
        // No runCommand() here: the CheckBox's own callback already wraps chkBackup_Click in one.
        if (code == BN_CLICKED)
            chkBackup->clicked();
        break;
    case IDC_MAIN_CMDTEST:
        if (code == BN_CLICKED)
            runClick(&MainForm::cmdTest_Click);
        break;
    case IDC_MAIN_CMDCLEAN:
        if (code == BN_CLICKED)
            runClick(&MainForm::cmdClean_Click);
        break;
    case IDC_MAIN_CMDABOUT:
        if (code == BN_CLICKED)
            runClick(&MainForm::cmdAbout_Click);
        break;
    default:
        break;
    }
}

// A click that reaches a button while a command runs (a message box lets messages through) is
// dropped: commands never interleave.
void MainForm::runClick(void (MainForm::*handler)())
{
    // Checked here as well as in runCommand(), because there a nested call would run instead of
    // being dropped.
    if (m_commandDepth == 0)
        runCommand([this, handler] { (this->*handler)(); });
}

// No button is the default or the cancel button: Enter and Escape press none. Enter on the
// directory list opens the highlighted folder, as a double-click does.
bool MainForm::onDialogKey(const MSG &key)
{
    if (key.message == WM_KEYDOWN && key.wParam == VK_RETURN && key.hwnd == Dir->handle())
        runCommand([this] { Dir->openHighlighted(); });
    // Always true, so every Enter and Escape is taken and no button is pressed.
    return true;
}

// Closing runs no handler of the program. A command on its way (a message box is open) keeps the
// window it works on.
void MainForm::onClose()
{
    if (m_commandDepth == 0)
        DestroyWindow(m_window);
}

void MainForm::destroyed()
{
    // Unloads m_msgForm once the main window is gone.
    m_msgForm.unload();
}

// --- what the runs use -------------------------------------------------------------------------------

std::u16string MainForm::dirPath() const
{
    return Dir->path();
}

void MainForm::clearGauList()
{
    ListBox_ResetContent(GauList);
}

void MainForm::addGauListItem(std::u16string_view item)
{
    ListBox_AddString(GauList, platform::win32::wide(item).c_str());
}

void MainForm::setSpaceText(std::u16string_view text)
{
    WinText::setWindowText(lblSpace, text);
}

void MainForm::refresh()
{
    // Skipped while the window is hidden, for example when Form_Load fails before show().
    if (m_window == nullptr || !IsWindowVisible(m_window))
        return;
    // RDW_UPDATENOW paints the window at once, and letPaintThrough() then clears any paint
    // messages still queued.
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DialogLoop::letPaintThrough();
}

int MainForm::msgBox(std::u16string_view prompt, int flags, std::u16string_view title)
{
    return MsgBox::show(m_window, prompt, flags, title);
}

// --- handlers --------------------------------------------------------------------------------------
// Each runs inside runCommand(), which reports a failure and takes the progress window down.

void MainForm::Form_Load()
{
    m_fields.cPathBackup.clear();
    m_fields.nGauToClean = 0;
    // Throws PlatformError when no C drive is listed, and runCommand() reports it. A real change
    // runs Drive_Change nested, which moves Dir and, through it, Dir_Change.
    Drive->setDrive(u"C:");
    GauModule::SetStartDir(m_registry, *Dir);
}

void MainForm::Drive_Change()
{
    Dir->followDrive(Drive->drive());
}

void MainForm::Dir_Change()
{
    // Test and Clean are enabled only while Dir shows a folder that IsFS98Dir accepts.
    const bool found = GauModule::IsFS98Dir(m_fs, *Dir);
    WinText::setWindowText(lblFS98, GauModule::fs98DirText(found));
    EnableWindow(cmdTest, found);
    EnableWindow(cmdClean, found);
}

void MainForm::cmdTest_Click()
{
    GauModule::runAnalysis(m_fs, *this, m_msgForm, m_fields);
}

void MainForm::cmdClean_Click()
{
    GauModule::runClean(m_fs, *this, m_msgForm, m_fields);
}

void MainForm::chkBackup_Click()
{
    // This also runs nested, while the backup dialog is still open, when its Cancel unchecks the
    // box; that clears the path before the dialog goes.
    if (!chkBackup->checked()) {
        m_fields.cPathBackup.clear();
        return;
    }
    // A fresh dialog for every selection; it is gone when showModal() returns, however it closed.
    BackupDirForm form(m_fs, lblBackupDir, *chkBackup);
    form.showModal();
    // The label holds the confirmed folder, or nothing after Cancel. If the dialog was closed any
    // other way, the label keeps the text it had.
    m_fields.cPathBackup = WinText::windowText(lblBackupDir);
}

void MainForm::cmdAbout_Click()
{
    frmAbout::showAbout();
}
