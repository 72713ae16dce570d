#pragma once

#include "DialogForm.h"

#include <memory>

// The About box: at most one, modeless, owned by the program's hidden window (no task-bar entry,
// and it stays when the main window closes). Closing it destroys its window; the next showAbout()
// makes a new one.
class frmAbout : public DialogForm
{
public:
    // Creates the box unless it exists, shows it modeless and brings it to the front.
    static void showAbout();

protected:
    INT_PTR handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    frmAbout() = default;

    void onInitDialog();
    void placeIcon();
    void paintLines() const;
    // --- handlers ------------------------------------------------------------------------------
    void cmdOK_Click();

    static std::unique_ptr<frmAbout> s_current; // kept between boxes: it holds nothing but the window
};
