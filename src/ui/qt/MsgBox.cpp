/*
 * Shows the program's message boxes, or hands each one to the hook held in a single function-local
 * static. show checks that hook first and builds a QMessageBox only when it is empty. ScopedHooks
 * nest: each keeps the hook it replaced and puts it back when destroyed, so they must end in
 * reverse order of creation.
 */
#include "MsgBox.h"

#include "QtText.h"

#include "analysis/Views.h"

#include <QMessageBox>

namespace {

namespace Msg = GauModule::Msg;

MsgBox::Hook &currentHook()
{
    static MsgBox::Hook hook;
    return hook;
}

QMessageBox::Icon iconFor(int flags)
{
    // Only the icon bits count: flags 36 (32 + 4) give 32, the question icon, while isYesNo also
    // sees its 4.
    switch (flags & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

bool isYesNo(int flags)
{
    // Any button choice but 4, the value 0 included, falls back to a single OK button.
    return (flags & 0x7) == 4;
}

} // namespace

int MsgBox::show(QWidget *parent, const QString &prompt, int flags, const QString &title)
{
    if (const Hook &hook = currentHook())
        return hook(prompt, flags, title);

    QMessageBox box(iconFor(flags), title, QtText::qt(GauModule::withLineFeeds(QtText::view(prompt))),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (isYesNo(flags)) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Closing the box is the safe answer.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Msg::AnswerYes : Msg::AnswerNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Msg::AnswerOk;
}

// The hook in force is moved out before the new one takes its place, so exactly one is kept for
// the destructor.
MsgBox::ScopedHook::ScopedHook(Hook hook) : m_previous(std::move(currentHook()))
{
    currentHook() = std::move(hook);
}

MsgBox::ScopedHook::~ScopedHook()
{
    currentHook() = std::move(m_previous);
}
