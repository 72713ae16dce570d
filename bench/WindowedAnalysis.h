#pragma once

#include "ui/qt/MsgBox.h"

#include "platform/wine/PrefixFileSystem.h"
#include "platform/wine/WineRegistry.h"

#include <QString>
#include <QStringList>

#include <memory>

class MainForm;

// The main window of an installation's prefix, loaded and shown as the program starts it, with
// message boxes answered instead of shown. analyse() clicks "&Test" and returns when the run is
// over; the progress window comes and goes as it does for a user.
class WindowedAnalysis
{
public:
    explicit WindowedAnalysis(const QString &prefix);
    ~WindowedAnalysis();
    WindowedAnalysis(const WindowedAnalysis &) = delete;
    WindowedAnalysis &operator=(const WindowedAnalysis &) = delete;

    void analyse();

    [[nodiscard]] QString dirPath() const;
    [[nodiscard]] int gauListCount() const;
    [[nodiscard]] QString spaceText() const;
    // Every message box prompt since the window was created.
    [[nodiscard]] const QStringList &messages() const noexcept { return m_messages; }

private:
    QStringList m_messages;
    MsgBox::ScopedHook m_hook;
    platform::wine::PrefixFileSystem m_fs;
    platform::wine::WineRegistry m_registry;
    std::unique_ptr<MainForm> m_form;
};
