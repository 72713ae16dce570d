#pragma once

#include <windows.h>

#include <exception>

// A window made from a dialog template of dialtrim.rc, with one procedure that hands each message to
// the form's handleMessage(). Nothing thrown crosses the procedure: a failure while the window is
// being made is thrown again by create(); any later one is shown in an error box (the handlers catch
// and report their own failures first; this is the last guard).
class DialogForm
{
public:
    DialogForm() = default;
    virtual ~DialogForm();
    DialogForm(const DialogForm &) = delete;
    DialogForm &operator=(const DialogForm &) = delete;

protected:
    // Makes the window, hidden (WM_INITDIALOG runs inside). Throws when that fails.
    void create(int templateId, HWND owner);
    [[nodiscard]] HWND control(int id) const { return GetDlgItem(m_window, id); }

    // TRUE when the message was handled (a result other than TRUE goes through DWLP_MSGRESULT).
    virtual INT_PTR handleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // After the window's last message; the form may delete itself here.
    virtual void destroyed() {}

    HWND m_window = nullptr;

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::exception_ptr m_initFailure;
};
