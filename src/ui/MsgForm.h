#pragma once

#include "analysis/Views.h"

#include <memory>

class QLabel;
class QWidget;

// The progress window: a small, disabled window with one label, lblMsg, that the runs write into.
// It exists only while loaded; unloading destroys it and its text, and any use while it is not
// loaded first loads it, hidden.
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
    void setText(const QString &text) override;
    // Paints the text now, whatever was painted just before, and lets paint and window events
    // through; user input waits.
    void refresh() override;
    void hide() override;
    void unload() override;

    [[nodiscard]] bool isLoaded() const noexcept { return m_window != nullptr; }
    // The window while loaded, else nullptr.
    [[nodiscard]] QWidget *window() const noexcept { return m_window.get(); }
    // lblMsg's text as set; empty while not loaded.
    [[nodiscard]] QString text() const;

private:
    void create();
    void waitUntilExposed();

    std::unique_ptr<QWidget> m_window;
    QLabel *m_lblMsg = nullptr; // non-owning: the window owns it
    QString m_text;
    bool m_centred = false;
};
