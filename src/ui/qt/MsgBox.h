#pragma once

#include <QString>

#include <functional>

class QWidget;

// The message boxes of the program. Flags and answers are the platform's numbers (GauModule::Msg):
// 0 or 4 choose OK or Yes/No, 16, 32, 48 or 64 the critical, question, warning or information icon.
// A CR alone, or CR LF, separates two lines.
class MsgBox
{
public:
    using Hook = std::function<int(const QString &prompt, int flags, const QString &title)>;

    // Shows the box application-modal and returns the answer (Msg::AnswerOk, AnswerYes, AnswerNo).
    static int show(QWidget *parent, const QString &prompt, int flags, const QString &title);

    // While it lives, every box is answered by the hook instead of being shown, so that tests never
    // wait for a user. The previous hook comes back after.
    class ScopedHook
    {
    public:
        explicit ScopedHook(Hook hook);
        ~ScopedHook();
        ScopedHook(const ScopedHook &) = delete;
        ScopedHook &operator=(const ScopedHook &) = delete;

    private:
        Hook m_previous;
    };
};
