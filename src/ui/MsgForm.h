#pragma once

#include "analysis/Views.h"

#include <QElapsedTimer>
#include <QPointer>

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
    void showModeless() override;
    void setText(const QString &text) override;
    // Repaints now and lets paint and window events through; user input waits. Physical repaints
    // are limited to one per screen frame.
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
    [[nodiscard]] bool frameDue();

    std::unique_ptr<QWidget> m_window;
    QLabel *m_lblMsg = nullptr; // non-owning: the window owns it
    QString m_text;
    bool m_centred = false;
    QElapsedTimer m_sincePaint;
};
