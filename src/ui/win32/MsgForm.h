#pragma once

#include "DialogForm.h"

#include "analysis/Views.h"

// The progress window: a small, disabled window with one label, lblMsg, that the runs write
// into. It exists only while loaded; unloading destroys it and its text, and any use while it is
// not loaded first loads it, hidden. Owned by the program's hidden window: no task-bar entry.
class MsgForm : public DialogForm, public GauModule::ProgressView
{
public:
    MsgForm() = default;

    void load() override;
    void showModeless() override;
    void setText(std::u16string_view text) override;
    // Paints the window now, the new text included, and lets other windows' paint through; input
    // waits until the run ends.
    void refresh() override;
    void hide() override;
    void unload() override;

protected:
    INT_PTR handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void onInitDialog();

    bool m_centred = false;
};
