/*
 * Keeps two lists of windows: those whose keys go through the dialog manager, and those whose
 * closing ends the program. Also runs the message loops that use these lists. Every message first
 * goes to translate(), which offers Enter and Escape to the owning dialog through WM_DIALOGKEY and
 * then hands the message to IsDialogMessageW; whatever neither takes is translated and dispatched
 * as usual. ThreadModal disables the thread's other visible, enabled windows, then enables them
 * again and restores the activation in end().
 */
#include "DialogLoop.h"

#include <windowsx.h>

#include <algorithm>

namespace DialogLoop {

namespace {

// A function-local static is built on first use, so the list exists whatever order other statics
// start in.
std::vector<HWND> &dialogs()
{
    static std::vector<HWND> list;
    return list;
}

std::vector<HWND> &programWindows()
{
    static std::vector<HWND> list;
    return list;
}

// A paint message that a window does not validate comes again at once: bounded.
constexpr int kMaxPaintMessages = 256;

bool isEnterOrEscape(const MSG &msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE;
    default:
        return false;
    }
}

// Whether the window the key is for takes it itself (a drop-down list that is open closes on it).
bool controlWantsKey(MSG &msg)
{
    // The control receives the MSG itself, so it can claim this particular key; an open drop-down
    // list answers with DLGC_WANTALLKEYS.
    const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    return (code & DLGC_WANTALLKEYS) != 0;
}

bool translate(MSG &msg)
{
    if (msg.hwnd == nullptr)
        return false;
    // A key message goes to a child control, so the registered dialog is found as the control's
    // top-level ancestor.
    const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    const std::vector<HWND> &list = dialogs();
    if (std::find(list.begin(), list.end(), root) == list.end())
        return false;
    // A nonzero reply is the DWLP_MSGRESULT value that the dialog set with SetDlgMsgResult().
    if (isEnterOrEscape(msg) && !controlWantsKey(msg)
        && SendMessageW(root, WM_DIALOGKEY, 0, reinterpret_cast<LPARAM>(&msg)) != 0)
        return true;
    return IsDialogMessageW(root, &msg) != 0;
}

void dispatch(MSG &msg)
{
    if (!translate(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct Collected
{
    HWND except;
    std::vector<HWND> *windows;
};

BOOL CALLBACK collectEnabled(HWND window, LPARAM param)
{
    const auto *collected = reinterpret_cast<const Collected *>(param);
    if (window != collected->except && IsWindowVisible(window) && IsWindowEnabled(window))
        collected->windows->push_back(window);
    return TRUE;
}

} // namespace

void addDialog(HWND dialog)
{
    dialogs().push_back(dialog);
}

void removeDialog(HWND dialog)
{
    std::erase(dialogs(), dialog);
}

void programWindowOpened(HWND window)
{
    programWindows().push_back(window);
}

void programWindowClosed(HWND window)
{
    std::vector<HWND> &list = programWindows();
    const auto found = std::find(list.begin(), list.end(), window);
    if (found == list.end())
        return;
    // A window that is not listed returns early above, so closing the same window twice posts only
    // one quit.
    list.erase(found);
    if (list.empty())
        PostQuitMessage(0);
}

int run()
{
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // A zero return is WM_QUIT, whose wParam holds the code given to PostQuitMessage().
        if (got == 0)
            return static_cast<int>(msg.wParam);
        if (got == -1)
            return 1;
        dispatch(msg);
    }
}

void runUntilDestroyed(HWND window)
{
    MSG msg{};
    while (IsWindow(window)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // This inner loop took the WM_QUIT. Posting it again lets run() end the program once
            // the modal window has unwound, for example with code 0 from programWindowClosed().
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (got == -1)
            return;
        dispatch(msg);
    }
}

void letPaintThrough()
{
    MSG msg{};
    // Only paint and sent messages are removed, and at most kMaxPaintMessages of them, so input
    // waits in the queue.
    for (int i = 0; i < kMaxPaintMessages && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT); ++i)
        DispatchMessageW(&msg);
}

// The active window is recorded before any window is disabled, since disabling can move the
// activation.
ThreadModal::ThreadModal(HWND except) : m_active(GetActiveWindow())
{
    Collected collected{except, &m_disabled};
    // Windows that are hidden or already disabled are skipped, so end() enables only the windows
    // this object disabled.
    EnumThreadWindows(GetCurrentThreadId(), collectEnabled, reinterpret_cast<LPARAM>(&collected));
    for (HWND window : m_disabled)
        EnableWindow(window, FALSE);
}

ThreadModal::~ThreadModal()
{
    end();
}

void ThreadModal::end()
{
    // end() runs at most once, whether it is called explicitly before the window goes or from the
    // destructor.
    if (m_ended)
        return;
    m_ended = true;
    for (HWND window : m_disabled)
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    if (m_active != nullptr && IsWindow(m_active) && IsWindowVisible(m_active) && IsWindowEnabled(m_active))
        SetActiveWindow(m_active);
}

} // namespace DialogLoop
