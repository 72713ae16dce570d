#pragma once

#include "ui/qt/MsgBox.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// While it lives, every message box the code under test asks for is answered without being shown,
// and remembered: a Yes/No question gets answer(), any other box OK.
class MsgBoxRecorder
{
public:
    struct Box
    {
        QString prompt;
        int flags = 0;
        QString title;
    };

    // `onBox` runs as each box is asked for, while the windows stand as they were at that moment.
    explicit MsgBoxRecorder(std::function<void()> onBox = {});
    MsgBoxRecorder(const MsgBoxRecorder &) = delete;
    MsgBoxRecorder &operator=(const MsgBoxRecorder &) = delete;

    [[nodiscard]] const QList<Box> &boxes() const { return m_boxes; }
    [[nodiscard]] QStringList prompts() const;
    void clear() { m_boxes.clear(); }
    void setAnswer(int answer) { m_answer = answer; }

private:
    int answerTo(const QString &prompt, int flags, const QString &title);

    QList<Box> m_boxes;
    int m_answer;
    std::function<void()> m_onBox;
    MsgBox::ScopedHook m_hook; // last: it calls back into the members above
};
