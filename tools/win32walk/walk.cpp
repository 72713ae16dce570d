// Drives dialtrim.exe as a user would, through its windows' own messages, and checks what it shows
// and what it does to the files: the start on the registry's installation, "&Test", a backup folder
// chosen in the dialog, a clean that fails because that folder went away, "&Clean now!!!" with its
// question and its report, a second "&Test" that finds nothing to remove, the About box, closing;
// and how each window is made: captions and access keys, frame, Tab order, default button, tool tips.
//
//   dialtrim-walk <dialtrim.exe> <folder> [--pictures]
//
// <folder> (a Windows path such as C:\dialtrim-walk) holds the demo installation in FS98
// (examples/make-demo-prefix) and an empty folder Backup; the registry's Path names <folder>\FS98.
// dialtrim.exe is started in <folder>, so the backup dialog opens there.
//
// Every wait polls for a window or a state with a bounded number of tries; nothing waits for a
// fixed time before acting, and no duration is checked. Buttons are clicked with BM_CLICK posted to
// them, keys posted to the control, texts read back with WM_GETTEXT and LB_GETTEXT.
//
// With --pictures it stops at each window worth a picture: it prints "picture NAME XID" (XID: the
// window's X11 window under Wine, 0 elsewhere) and goes on when a line comes on standard input.
#include "ui/win32/resource.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// --- what the demo installation gives ------------------------------------------------------------

const std::vector<std::wstring> kGauListAfterTest = {
    L"*OldRadio", L"*SpareVSI", L"*testdial", L"*Vacuum",   L"Airspeed",    L"Altimeter",
    L"Attitude",  L"Clock",     L"Compass",   L"FuelQty",   L"Radio_Stack", L"Tachometer",
};
const std::wstring kSpaceAfterTest = L"If you will delete unused gauges, you will free up to 22 Kb";
struct GaugeFile
{
    std::wstring name;
    long long size;
};
// After the clean: what the backup folder holds (".GAU" in capitals), and what GAUGES keeps.
const std::vector<GaugeFile> kBackedUp = {
    {L"OldRadio.GAU", 12288}, {L"SpareVSI.GAU", 4800}, {L"testdial.GAU", 2600}, {L"Vacuum.GAU", 3400}};
const std::vector<std::wstring> kGaugesKept = {L"Airspeed.GAU", L"Altimeter.GAU", L"Attitude.GAU",    L"Clock.GAU",
                                               L"Compass.gau",  L"FuelQty.GAU",   L"Radio_Stack.GAU", L"Tachometer.GAU"};
// The last gauge list entry the marking checks, in the listing's order.
const std::wstring kLastChecked = L"Checking Tachometer";

// --- waiting and reading -------------------------------------------------------------------------

// Polls every 20 ms, 1500 times at most: a bound, not a duration anything depends on.
constexpr int kTries = 1500;
constexpr DWORD kPollMs = 20;
constexpr UINT kReplyMs = 10000;

struct WalkFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string narrow(const std::wstring &text)
{
    std::string out;
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

void check(bool ok, const std::string &what)
{
    if (!ok)
        throw WalkFailure(what);
}

void checkEqual(const std::wstring &seen, const std::wstring &expected, const std::string &what)
{
    check(seen == expected, what + ": \"" + narrow(seen) + "\", expected \"" + narrow(expected) + "\"");
}

template <typename Condition>
auto waitFor(const std::string &what, Condition condition)
{
    for (int i = 0; i < kTries; ++i) {
        if (auto result = condition())
            return result;
        Sleep(kPollMs);
    }
    throw WalkFailure("gave up waiting for " + what);
}

LRESULT sendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kReplyMs, &result) == 0)
        throw WalkFailure("dialtrim.exe did not answer a message");
    return static_cast<LRESULT>(result);
}

std::wstring textOf(HWND window)
{
    std::wstring text(4096, L'\0');
    const LRESULT length = sendTo(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The items of a list box. A list that the program refills while it is read (an item gone between
// the count and the text) is read again.
std::vector<std::wstring> listItems(HWND list)
{
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::vector<std::wstring> items;
        const LRESULT count = sendTo(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = sendTo(list, LB_GETTEXTLEN, i, 0);
            if (length < 0)
                break;
            std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
            const LRESULT got = sendTo(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
            if (got < 0 || got > length)
                break;
            item.resize(static_cast<std::size_t>(got));
            items.push_back(item);
        }
        if (items.size() == static_cast<std::size_t>(count))
            return items;
    }
    throw WalkFailure("a list box changed whenever it was read");
}

std::string joined(const std::vector<std::wstring> &items)
{
    std::string out;
    for (const std::wstring &item : items)
        out += (out.empty() ? "" : ", ") + narrow(item);
    return "[" + out + "]";
}

void checkItems(HWND list, const std::vector<std::wstring> &expected, const std::string &what)
{
    const std::vector<std::wstring> seen = listItems(list);
    check(seen == expected, what + ": " + joined(seen) + ", expected " + joined(expected));
}

bool isChecked(HWND box)
{
    return sendTo(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The screen's DPI, as the program reads it: the walk asks to see the real DPI too.
int screenDpi()
{
    using SetAware = BOOL(WINAPI *)();
    static const int dpi = [] {
        if (const auto setAware = reinterpret_cast<SetAware>(
                reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware"))))
            setAware();
        const HDC screen = GetDC(nullptr);
        const int read = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return read;
    }();
    return dpi;
}

// A window's client area is the size it was given in twips, at the screen's DPI.
void checkClientSize(HWND window, int width, int height, const std::string &what)
{
    RECT client{};
    GetClientRect(window, &client);
    const int wantedWidth = MulDiv(width, screenDpi(), 1440);
    const int wantedHeight = MulDiv(height, screenDpi(), 1440);
    check(client.right == wantedWidth && client.bottom == wantedHeight,
          what + " is " + std::to_string(client.right) + " x " + std::to_string(client.bottom) + " pixels, expected "
              + std::to_string(wantedWidth) + " x " + std::to_string(wantedHeight) + " at "
              + std::to_string(screenDpi()) + " DPI");
}

// --- how a window is made --------------------------------------------------------------------------

// The controls that Tab visits, from `first` round to it again, by the dialog manager's own walk.
std::vector<int> tabOrder(HWND dialog, HWND first)
{
    std::vector<int> ids;
    HWND control = first;
    do {
        ids.push_back(GetDlgCtrlID(control));
        control = GetNextDlgTabItem(dialog, control, FALSE);
    } while (control != nullptr && control != first && ids.size() < 32);
    return ids;
}

void checkTabOrder(HWND dialog, const std::vector<int> &expected, const std::string &what)
{
    const std::vector<int> seen = tabOrder(dialog, GetDlgItem(dialog, expected.front()));
    std::string text;
    for (const int id : seen)
        text += (text.empty() ? "" : ", ") + std::to_string(id);
    check(seen == expected, what + ": Tab visits " + text);
}

bool hasStyle(HWND window, LONG style)
{
    return (GetWindowLongW(window, GWL_STYLE) & style) == style;
}

// The dialog's default button: the one Enter presses (0 for none), as the dialog manager says.
int defaultButton(HWND dialog)
{
    const LRESULT answer = sendTo(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : 0;
}

// No push button of the dialog is drawn or pressed as its default.
void checkNoDefaultButton(HWND dialog, const std::vector<int> &buttons, const std::string &what)
{
    for (const int id : buttons)
        check((GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON,
              what + ": button " + std::to_string(id) + " is a plain push button");
    const int button = defaultButton(dialog);
    check(button == 0 || std::find(buttons.begin(), buttons.end(), button) == buttons.end(),
          what + ": Enter presses no button (default " + std::to_string(button) + ")");
}

// The tool tips that the program made for a window: a tool tip control it owns.
int toolTipCount(HWND owner)
{
    for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip != nullptr;
         tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
        if (GetWindow(tip, GW_OWNER) == owner)
            return static_cast<int>(sendTo(tip, TTM_GETTOOLCOUNT, 0, 0));
    }
    return 0;
}

// --- the program's windows -----------------------------------------------------------------------

class Program
{
public:
    Program(const std::wstring &exe, const std::wstring &folder)
    {
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &m_process))
            throw WalkFailure("cannot start " + narrow(exe) + " (error " + std::to_string(GetLastError()) + ")");
        CloseHandle(m_process.hThread);
    }
    ~Program()
    {
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_process.hProcess, 3);
        CloseHandle(m_process.hProcess);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // A shown top-level window of the program that passes the test; null if there is none.
    HWND window(const std::function<bool(HWND)> &test) const
    {
        Search search{m_process.dwProcessId, &test, nullptr};
        EnumWindows(&Program::visit, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // The same, waited for.
    HWND waitForWindow(const std::string &what, const std::function<bool(HWND)> &test) const
    {
        return waitFor(what, [&] { return window(test); });
    }
    void waitUntilGone(const std::string &what, const std::function<bool(HWND)> &test) const
    {
        waitFor(what + " to close", [&] { return window(test) == nullptr; });
    }
    DWORD waitForExit() const
    {
        waitFor("dialtrim.exe to end", [&] { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; });
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

private:
    struct Search
    {
        DWORD processId;
        const std::function<bool(HWND)> *test;
        HWND found;
    };
    static BOOL CALLBACK visit(HWND window, LPARAM param)
    {
        auto *search = reinterpret_cast<Search *>(param);
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        if (processId != search->processId || !IsWindowVisible(window) || !(*search->test)(window))
            return TRUE;
        search->found = window;
        return FALSE;
    }

    PROCESS_INFORMATION m_process{};
};

bool hasControl(HWND window, int id)
{
    return GetDlgItem(window, id) != nullptr;
}

bool isMainForm(HWND window)
{
    return hasControl(window, IDC_MAIN_CMDTEST);
}
bool isBackupDirForm(HWND window)
{
    return hasControl(window, IDC_BACKUP_CMDCONFIRM);
}
bool isMsgForm(HWND window)
{
    return hasControl(window, IDC_MSG_LBLMSG);
}
bool isAboutBox(HWND window)
{
    return hasControl(window, IDC_ABOUT_LBLTITLE);
}
// Windows' own message box: titled "Dialtrim", with an OK or a Yes button.
bool isMessageBox(HWND window)
{
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    return std::wstring(title) == L"Dialtrim" && !isAboutBox(window)
           && (hasControl(window, IDOK) || hasControl(window, IDYES));
}

// The prompt of a message box: its one static control with a text.
std::wstring promptOf(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[32] = {};
        GetClassNameW(child, kind, 32);
        if (lstrcmpiW(kind, L"Static") != 0)
            continue;
        std::wstring text = textOf(child);
        if (!text.empty())
            return text;
    }
    return {};
}

void click(HWND button, const std::string &what)
{
    check(IsWindowVisible(button) && IsWindowEnabled(button), what + " is not there to click");
    PostMessageW(button, BM_CLICK, 0, 0);
}

// --- pictures --------------------------------------------------------------------------------------

bool g_pictures = false;

void picture(const char *name, HWND window)
{
    if (!g_pictures)
        return;
    // Painted before the picture is taken: the program repaints it now, and has answered since.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    sendTo(window, WM_NULL, 0, 0);
    const auto xid = reinterpret_cast<UINT_PTR>(GetPropW(window, L"__wine_x11_whole_window"));
    std::printf("picture %s %lu\n", name, static_cast<unsigned long>(xid));
    std::fflush(stdout);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        throw WalkFailure("no answer on standard input after a picture");
}

// --- files -----------------------------------------------------------------------------------------

std::vector<GaugeFile> gaugeFiles(const std::wstring &folder)
{
    std::vector<GaugeFile> files;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            files.push_back({found.cFileName, (static_cast<long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end(), [](const GaugeFile &a, const GaugeFile &b) { return a.name < b.name; });
    return files;
}

std::vector<std::wstring> namesOf(const std::vector<GaugeFile> &files)
{
    std::vector<std::wstring> names;
    for (const GaugeFile &file : files)
        names.push_back(file.name);
    return names;
}

std::vector<std::wstring> sortedNames(std::vector<std::wstring> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// --- the walk --------------------------------------------------------------------------------------

class Walk
{
public:
    Walk(const std::wstring &exe, const std::wstring &folder) : m_folder(folder), m_program(exe, folder) {}

    void run()
    {
        step("the main window opens on the installation", [this] { start(); });
        step("Test fills the list and the space text", [this] { test(); });
        step("the backup dialog chooses a folder", [this] { chooseBackupFolder(); });
        step("a clean whose backup folder went away deletes nothing and says why", [this] { cleanWithoutBackupFolder(); });
        step("Clean now!!! copies, then deletes", [this] { clean(); });
        step("Test again finds nothing to remove", [this] { testFindsNothing(); });
        step("the About box opens and closes", [this] { about(); });
        step("closing the main window ends the program", [this] { close(); });
    }

private:
    void step(const char *name, const std::function<void()> &body)
    {
        const DWORD started = GetTickCount();
        body();
        std::printf("ok   %s (%lu ms)\n", name, static_cast<unsigned long>(GetTickCount() - started));
        std::fflush(stdout);
    }

    HWND main(int id) const { return GetDlgItem(m_main, id); }

    void start()
    {
        m_main = m_program.waitForWindow("the main window", isMainForm);
        checkEqual(textOf(m_main), L"Dialtrim v1.3", "main window title");
        checkClientSize(m_main, 5535, 4500, "the main window");
        checkEqual(textOf(main(IDC_MAIN_LBLFS98)), L"Flight Simulator 98 found", "lblFS98");
        check(IsWindowEnabled(main(IDC_MAIN_CMDTEST)) && IsWindowEnabled(main(IDC_MAIN_CMDCLEAN)),
              "Test and Clean now!!! are enabled");
        const std::wstring drive = textOf(main(IDC_MAIN_DRIVE));
        check(drive.rfind(L"c:", 0) == 0, "the drive list shows C: (" + narrow(drive) + ")");
        const std::vector<std::wstring> dir = listItems(main(IDC_MAIN_DIR));
        check(dir.size() >= 3 && dir[0] == L"C:\\" && dir[2] == L"FS98",
              "the directory list opens the registry's folder: " + joined(dir));
        check(!isChecked(main(IDC_MAIN_CHKBACKUP)), "Backup to is unchecked");
        checkItems(main(IDC_MAIN_GAULIST), {}, "GauList at start");
        checkEqual(textOf(main(IDC_MAIN_LBLSPACE)), L"", "lblSpace at start");

        // As designed: captions with their access keys, a resizable frame with every title-bar
        // button, the Tab order, no default button, a sorted list, the two tool tips.
        checkEqual(textOf(main(IDC_MAIN_CMDTEST)), L"&Test", "cmdTest");
        checkEqual(textOf(main(IDC_MAIN_CMDCLEAN)), L"&Clean now!!!", "cmdClean");
        checkEqual(textOf(main(IDC_MAIN_CMDABOUT)), L"&About", "cmdAbout");
        checkEqual(textOf(main(IDC_MAIN_CHKBACKUP)), L"&Backup to", "chkBackup");
        checkEqual(textOf(main(IDC_MAIN_LABEL2)), L"Gauges found:", "Label2");
        checkEqual(textOf(main(IDC_MAIN_LABEL3)), L"( Gauges marked with a \"*\" will be deleted... )", "Label3");
        check(hasStyle(m_main, WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              "the main window is resizable, with system menu, minimise, maximise and close");
        checkTabOrder(m_main,
                      {IDC_MAIN_DRIVE, IDC_MAIN_DIR, IDC_MAIN_CMDCLEAN, IDC_MAIN_CMDTEST, IDC_MAIN_GAULIST,
                       IDC_MAIN_CMDABOUT, IDC_MAIN_CHKBACKUP},
                      "the main window");
        checkNoDefaultButton(m_main, {IDC_MAIN_CMDTEST, IDC_MAIN_CMDCLEAN, IDC_MAIN_CMDABOUT}, "the main window");
        check(hasStyle(main(IDC_MAIN_GAULIST), LBS_SORT), "GauList is sorted");
        check(toolTipCount(m_main) == 2, "the main window has two tool tips (" + std::to_string(toolTipCount(m_main)) + ")");
    }

    void test()
    {
        click(main(IDC_MAIN_CMDTEST), "Test");
        waitFor("the analysis to fill GauList", [this] {
            return m_program.window(isMsgForm) == nullptr
                   && sendTo(main(IDC_MAIN_GAULIST), LB_GETCOUNT, 0, 0) == LRESULT(kGauListAfterTest.size());
        });
        checkItems(main(IDC_MAIN_GAULIST), kGauListAfterTest, "GauList after Test");
        checkEqual(textOf(main(IDC_MAIN_LBLSPACE)), kSpaceAfterTest, "lblSpace after Test");
        check(m_program.window(isMessageBox) == nullptr, "no message after a Test with gauges to remove");
        picture("main-window", m_main);
    }

    void chooseBackupFolder()
    {
        click(main(IDC_MAIN_CHKBACKUP), "Backup to");
        const HWND dialog = m_program.waitForWindow("the backup dialog", isBackupDirForm);
        checkEqual(textOf(dialog), L"Dialtrim", "backup dialog title");
        checkClientSize(dialog, 3990, 3180, "the backup dialog");
        checkEqual(textOf(GetDlgItem(dialog, IDC_BACKUP_LABEL1)), L"Select a backup directory for your gauges",
                   "backup dialog Label1");
        check(!IsWindowEnabled(m_main), "the main window takes no input while the dialog is open");
        checkEqual(textOf(GetDlgItem(dialog, IDC_BACKUP_CMDCONFIRM)), L"Confirm", "cmdConfirm");
        checkEqual(textOf(GetDlgItem(dialog, IDC_BACKUP_CMDCANCEL)), L"Cancel", "cmdCancel");
        check(hasStyle(dialog, WS_THICKFRAME) && !hasStyle(dialog, WS_SYSMENU),
              "the backup dialog is resizable, with no control box");
        checkTabOrder(dialog, {IDC_BACKUP_DRIVE, IDC_BACKUP_DIR, IDC_BACKUP_CMDCONFIRM, IDC_BACKUP_CMDCANCEL},
                      "the backup dialog");
        checkNoDefaultButton(dialog, {IDC_BACKUP_CMDCONFIRM, IDC_BACKUP_CMDCANCEL}, "the backup dialog");
        const HWND dir = GetDlgItem(dialog, IDC_BACKUP_DIR);
        const std::vector<std::wstring> rows = listItems(dir);
        check(rows.size() >= 2 && rows[0] == L"C:\\", "the dialog opens at the current folder: " + joined(rows));
        const auto backup = std::find(rows.begin(), rows.end(), L"Backup");
        check(backup != rows.end(), "the dialog lists the folder Backup: " + joined(rows));
        picture("backup-dialog", dialog);

        // Highlight "Backup" and press Enter on the list: the folder opens.
        sendTo(dir, LB_SETCURSEL, static_cast<WPARAM>(backup - rows.begin()), 0);
        PostMessageW(dir, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageW(dir, WM_KEYUP, VK_RETURN, 0xC01C0001);
        const std::vector<std::wstring> opened = {rows[0], rows[1], L"Backup"};
        waitFor("Backup to open in the dialog", [&] { return listItems(dir) == opened; });
        click(GetDlgItem(dialog, IDC_BACKUP_CMDCONFIRM), "Confirm");
        m_program.waitUntilGone("the backup dialog", isBackupDirForm);
        checkEqual(textOf(main(IDC_MAIN_LBLBACKUPDIR)), m_folder + L"\\Backup", "lblBackupDir after Confirm");
        check(isChecked(main(IDC_MAIN_CHKBACKUP)), "Backup to stays checked after Confirm");
        check(IsWindowEnabled(m_main), "the main window takes input again");
    }

    // The folder chosen in the dialog is moved away before the clean: the clean reports the failure in
    // a message, leaves every gauge where it was, and the window goes on.
    void cleanWithoutBackupFolder()
    {
        const std::wstring backup = m_folder + L"\\Backup";
        const std::wstring away = m_folder + L"\\Backup.away";
        const std::wstring gauges = m_folder + L"\\FS98\\GAUGES";
        const std::vector<std::wstring> before = namesOf(gaugeFiles(gauges));
        check(MoveFileW(backup.c_str(), away.c_str()) != 0, "the backup folder could not be moved away");
        click(main(IDC_MAIN_CMDCLEAN), "Clean now!!!");
        const HWND question = m_program.waitForWindow("the question", isMessageBox);
        click(GetDlgItem(question, IDYES), "Yes");
        const HWND failure = m_program.waitForWindow("the failure", [question](HWND window) {
            return window != question && isMessageBox(window) && hasControl(window, IDOK);
        });
        const std::wstring prompt = promptOf(failure);
        check(prompt.find(backup) != std::wstring::npos, "the failure names the backup folder: " + narrow(prompt));
        check(namesOf(gaugeFiles(gauges)) == before, "every gauge is still in GAUGES");
        check(gaugeFiles(away).empty(), "nothing was copied");
        click(GetDlgItem(failure, IDOK), "OK");
        m_program.waitUntilGone("the failure", isMessageBox);
        check(m_program.window(isMsgForm) == nullptr, "no progress window is left after the failure");
        check(IsWindowEnabled(m_main) && IsWindowEnabled(main(IDC_MAIN_CMDCLEAN)), "the main window goes on");
        check(MoveFileW(away.c_str(), backup.c_str()) != 0, "the backup folder could not be moved back");
    }

    void clean()
    {
        click(main(IDC_MAIN_CMDCLEAN), "Clean now!!!");
        const HWND question = m_program.waitForWindow("the question", isMessageBox);
        checkEqual(promptOf(question), L"Are you sure?", "the question");
        check(hasControl(question, IDNO), "the question has a No button");
        click(GetDlgItem(question, IDYES), "Yes");
        const HWND done = m_program.waitForWindow("the report", [question](HWND window) {
            return window != question && isMessageBox(window) && hasControl(window, IDOK);
        });
        checkEqual(promptOf(done), L"Operation complete", "the clean's report");
        const std::vector<GaugeFile> saved = gaugeFiles(m_folder + L"\\Backup");
        check(namesOf(saved) == sortedNames(namesOf(kBackedUp)), "the backup folder holds " + joined(namesOf(saved)));
        for (const GaugeFile &expected : kBackedUp) {
            const auto copy = std::find_if(saved.begin(), saved.end(),
                                           [&](const GaugeFile &file) { return file.name == expected.name; });
            check(copy->size == expected.size, "the copy " + narrow(expected.name) + " is whole");
        }
        const std::vector<std::wstring> kept = namesOf(gaugeFiles(m_folder + L"\\FS98\\GAUGES"));
        check(kept == sortedNames(kGaugesKept), "GAUGES keeps the used gauges only: " + joined(kept));
        picture("message-box", done);
        click(GetDlgItem(done, IDOK), "OK");
        m_program.waitUntilGone("the clean's report", isMessageBox);
        checkItems(main(IDC_MAIN_GAULIST), {}, "GauList after the clean");
        checkEqual(textOf(main(IDC_MAIN_LBLSPACE)), L"", "lblSpace after the clean");
    }

    void testFindsNothing()
    {
        click(main(IDC_MAIN_CMDTEST), "Test");
        const HWND box = m_program.waitForWindow("the message that nothing is unused", isMessageBox);
        checkEqual(promptOf(box),
                   L"There aren't gauges to remove...\r\nAnyway, if you want to recover some disk space, you can "
                   L"delete me. :-)",
                   "the message that nothing is unused");
        // The progress window stays on screen under the message, with the last text of the run.
        const HWND progress = m_program.window(isMsgForm);
        check(progress != nullptr, "the progress window is shown under the message");
        checkClientSize(progress, 6885, 750, "the progress window");
        checkEqual(textOf(GetDlgItem(progress, IDC_MSG_LBLMSG)), kLastChecked, "the progress text under the message");
        check(listItems(main(IDC_MAIN_GAULIST)).size() == kGaugesKept.size(), "GauList is filled before the message");
        if (g_pictures) {
            // The message covers the middle of the progress window: moved below it for the picture.
            RECT under{};
            GetWindowRect(progress, &under);
            SetWindowPos(box, nullptr, under.left, under.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        picture("progress-window", progress);
        click(GetDlgItem(box, IDOK), "OK");
        m_program.waitUntilGone("the message", isMessageBox);
        m_program.waitUntilGone("the progress window", isMsgForm);
    }

    void about()
    {
        click(main(IDC_MAIN_CMDABOUT), "About");
        const HWND box = m_program.waitForWindow("the About box", isAboutBox);
        checkEqual(textOf(box), L"About Dialtrim", "About box title");
        checkClientSize(box, 5730, 3150, "the About box");
        checkEqual(textOf(GetDlgItem(box, IDC_ABOUT_LBLTITLE)), L"Dialtrim v1.3", "lblTitle");
        check(IsWindowEnabled(m_main), "the main window stays usable while the About box is open");
        check(!hasStyle(box, WS_THICKFRAME) && !hasStyle(box, WS_SYSMENU),
              "the About box has a fixed border and no control box");
        check((GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_APPWINDOW) == 0 && GetWindow(box, GW_OWNER) != nullptr,
              "the About box is not shown in the task bar");
        check(defaultButton(box) == IDC_ABOUT_CMDOK, "OK is the About box's default button");
        picture("about-box", box);
        click(GetDlgItem(box, IDC_ABOUT_CMDOK), "OK");
        m_program.waitUntilGone("the About box", isAboutBox);
    }

    void close()
    {
        PostMessageW(m_main, WM_CLOSE, 0, 0);
        const DWORD code = m_program.waitForExit();
        check(code == 0, "dialtrim.exe ended with exit code " + std::to_string(code));
    }

    std::wstring m_folder;
    Program m_program;
    HWND m_main = nullptr;
};

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::wstring(argv[3]) != L"--pictures")) {
        std::fprintf(stderr, "usage: dialtrim-walk <dialtrim.exe> <folder> [--pictures]\n");
        return 2;
    }
    g_pictures = argc == 4;
    const DWORD started = GetTickCount();
    try {
        Walk(argv[1], argv[2]).run();
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "FAILED: %s\n", failure.what());
        return 1;
    }
    std::printf("the walk passed (%lu ms)\n", static_cast<unsigned long>(GetTickCount() - started));
    return 0;
}
