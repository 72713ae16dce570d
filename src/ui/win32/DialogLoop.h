#pragma once

#include <windows.h>

#include <vector>

// The program's message loop and its keyboard: every window of the program is a dialog, and its
// keys (Tab, the access keys, Space) go through the dialog manager.
namespace DialogLoop {

// Sent to a window before the dialog manager sees an Enter or Escape key meant for it (lParam: the
// MSG). A window that answers TRUE (through DWLP_MSGRESULT) has taken the key, and the dialog
// manager never sees it: that is how a window with no default or cancel button keeps Enter and
// Escape from pressing a button.
inline constexpr UINT WM_DIALOGKEY = WM_APP + 1;

// A window whose keys go through the dialog manager, from its creation to its destruction.
void addDialog(HWND dialog);
void removeDialog(HWND dialog);

// The program's windows that keep it running (the main window and the About box): the program
// ends when the last of them is closed.
void programWindowOpened(HWND window);
void programWindowClosed(HWND window);

// Runs the program until its last window is closed; returns the exit code.
[[nodiscard]] int run();
// Runs messages until `window` is destroyed (a modal window's loop). A request to end the
// program that comes meanwhile is passed on to the outer loop.
void runUntilDestroyed(HWND window);

// Lets paint messages and messages sent by other programs through, without taking any input:
// while a run works, its windows stay painted and the system does not take the program for hung.
void letPaintThrough();

// While it lives, the thread's other windows take no input, as with a modal window. Ending it
// enables them again and gives the activation back to the window that had it.
class ThreadModal
{
public:
    // `except` keeps its enabled state: the modal window itself, or the owner of a message box,
    // which the box disables and enables itself.
    explicit ThreadModal(HWND except);
    ~ThreadModal();
    ThreadModal(const ThreadModal &) = delete;
    ThreadModal &operator=(const ThreadModal &) = delete;

    // Before the modal window goes: another window of the program must be enabled when it does,
    // or the system activates a window of another program.
    void end();

private:
    std::vector<HWND> m_disabled;
    HWND m_active = nullptr;
    bool m_ended = false;
};

} // namespace DialogLoop
