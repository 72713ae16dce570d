/*
 * Routes every message of a window made from a dialog template to its form's handleMessage()
 * through one static procedure, which finds the form in the window's DWLP_USER slot. create()
 * makes the window and throws again any failure raised during WM_INITDIALOG. Later failures are
 * shown in a message box. At WM_NCDESTROY the form and the window are unlinked before destroyed()
 * runs.
 */
#include "DialogForm.h"

#include "MsgBox.h"

#include "analysis/Views.h"

#include <stdexcept>
#include <string>

namespace {

// Calls std::current_exception(), so it is meaningful only inside a catch block.
void reportUncaught(HWND window)
{
    MsgBox::show(window, MsgBox::failureMessage(std::current_exception()), GauModule::Msg::Critical,
                 GauModule::Msg::Title);
}

} // namespace

DialogForm::~DialogForm()
{
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

void DialogForm::create(int templateId, HWND owner)
{
    // Cleared first, so a failure stored by an earlier create() is not thrown again.
    m_initFailure = nullptr;
    const HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner,
                                           dialogProc, reinterpret_cast<LPARAM>(this));
    // The throw inside WM_INITDIALOG was stored instead of crossing the system's procedure. The
    // half-made window is destroyed, and its WM_NCDESTROY clears m_window, before the failure is
    // thrown again.
    if (m_initFailure) {
        if (window != nullptr)
            DestroyWindow(window);
        std::rethrow_exception(m_initFailure);
    }
    if (window == nullptr)
        throw std::runtime_error("Cannot create a window (error " + std::to_string(GetLastError()) + ")");
}

INT_PTR CALLBACK DialogForm::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam carries the form only at WM_INITDIALOG. Messages that come before it find a zero slot
    // and return FALSE below.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<DialogForm *>(lParam)->m_window = window;
    }
    auto *form = reinterpret_cast<DialogForm *>(GetWindowLongPtrW(window, DWLP_USER));
    if (form == nullptr)
        return FALSE;
    INT_PTR result = FALSE;
    try {
        result = form->handleMessage(message, wParam, lParam);
    } catch (...) {
        if (message == WM_INITDIALOG)
            form->m_initFailure = std::current_exception();
        else
            reportUncaught(window);
    }
    // Handled after handleMessage(), so the form still sees WM_NCDESTROY itself.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        form->m_window = nullptr;
        form->destroyed(); // last: it may delete the form
    }
    return result;
}
