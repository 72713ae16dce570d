/*
 * Runs the progress window's life: load() creates the dialog hidden under the hidden owner, and
 * every call except hide() and unload() loads it first. showModeless() centres each newly created
 * window once and shows it without taking the focus. refresh() paints it at once while a run is
 * busy. WM_CLOSE is swallowed, so only unload() destroys it.
 */
#include "MsgForm.h"

#include "DialogLoop.h"
#include "Twips.h"
#include "WinText.h"
#include "WindowSetup.h"
#include "resource.h"

void MsgForm::load()
{
    if (m_window != nullptr)
        return;
    create(IDD_MSGFORM, WindowSetup::hiddenOwner());
    // A window created again after unload() is a new one and must be centred again.
    m_centred = false;
}

void MsgForm::showModeless()
{
    load();
    if (!m_centred) {
        // Shown without an owner to centre on: centred on the screen.
        WindowSetup::centreOnScreen(m_window);
        m_centred = true;
    }
    // SW_SHOWNOACTIVATE leaves the focus where it was, in the window that started the run.
    if (!IsWindowVisible(m_window))
        ShowWindow(m_window, SW_SHOWNOACTIVATE);
}

void MsgForm::setText(std::u16string_view text)
{
    load();
    WinText::setWindowText(control(IDC_MSG_LBLMSG), WinText::withLineBreaks(text));
}

void MsgForm::refresh()
{
    load();
    // A hidden window has nothing on screen, so nothing is painted.
    if (!IsWindowVisible(m_window))
        return;
    RedrawWindow(m_window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    DialogLoop::letPaintThrough();
}

void MsgForm::hide()
{
    if (m_window != nullptr)
        ShowWindow(m_window, SW_HIDE);
}

void MsgForm::unload()
{
    if (m_window != nullptr)
        DestroyWindow(m_window); // WM_NCDESTROY forgets the handle
}

INT_PTR MsgForm::handleMessage(UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        onInitDialog();
        return FALSE; // no focus: the window takes no input
    case WM_CLOSE:
        return TRUE; // only the runs take it down
    default:
        return FALSE;
    }
}

void MsgForm::onInitDialog()
{
    WindowSetup::useDialogFont(m_window);
    // Client area in twips: 6885 x 750, which is 459 x 50 pixels at 96 DPI.
    Twips::setClientSize(m_window, 6885, 750);
    Twips::place(control(IDC_MSG_LBLMSG), 120, 120, 6615, 495);
}
