#pragma once

#include "analysis/Views.h"

#include <memory>

class QLabel;
class QWidget;

// The progress window: a small, disabled window named MsgForm with one label, lblMsg, that the runs
// write into. It exists only while loaded; unloading destroys it and its text, and any use while it
// is not loaded first loads it, hidden.
class MsgForm : public GauModule::ProgressView
{
public:
    MsgForm();
    ~MsgForm() override;
    MsgForm(const MsgForm &) = delete;
    MsgForm &operator=(const MsgForm &) = delete;

    void load() override;
    // Shows the window and, when it was hidden, waits until the display has it on screen (within a
    // bound), so that the texts that follow are painted where the user sees them.
    void showModeless() override;
    void setText(std::u16string_view text) override;
    // Paints the text now, whatever was painted just before, and lets paint and window events
    // through; user input waits.
    void refresh() override;
    void hide() override;
    void unload() override;

private:
    void create();
    void waitUntilExposed();

    std::unique_ptr<QWidget> m_window;
    QLabel *m_lblMsg = nullptr; // non-owning: the window owns it
    bool m_centred = false;
};
