/*
 * While the recorder lives, its ScopedHook sends every message box request to answerTo(). That
 * records the box, runs onBox and returns an answer. prompts() lists the recorded prompts in the
 * order they were asked.
 */
#include "MsgBoxRecorder.h"

#include "analysis/Views.h"

namespace Msg = GauModule::Msg;

MsgBoxRecorder::MsgBoxRecorder(std::function<void()> onBox)
    : m_answer(Msg::AnswerYes), m_onBox(std::move(onBox)),
      m_hook([this](const QString &prompt, int flags, const QString &title) { return answerTo(prompt, flags, title); })
{
}

QStringList MsgBoxRecorder::prompts() const
{
    QStringList texts;
    for (const Box &box : m_boxes)
        texts << box.prompt;
    return texts;
}

int MsgBoxRecorder::answerTo(const QString &prompt, int flags, const QString &title)
{
    // Recorded before onBox runs, so onBox already sees this box in boxes().
    m_boxes << Box{prompt, flags, title};
    if (m_onBox)
        m_onBox();
    // Low three bits equal to 4 mark a Yes/No question: flags 36 gives 36 & 7 = 4 and gets
    // m_answer. Flags 64 gives 64 & 7 = 0 and gets OK.
    return (flags & 0x7) == 4 ? m_answer : Msg::AnswerOk;
}
