#pragma once

#include <QString>

namespace GauModule {

// Message box flags and answers, with the platform's values, and the title every box carries.
namespace Msg {
inline constexpr int Critical = 16;
inline constexpr int YesNoQuestion = 36; // Yes and No buttons, question icon
inline constexpr int Information = 64;   // OK button, information icon
inline constexpr int AnswerOk = 1;
inline constexpr int AnswerYes = 6;
inline constexpr int AnswerNo = 7;
using namespace Qt::StringLiterals;
inline const QString Title = u"Dialtrim"_s;
} // namespace Msg

// The progress window MsgForm as the runs drive it. "Any other use while not loaded" (setText,
// refresh, show) first loads it, hidden.
class ProgressView
{
public:
    virtual ~ProgressView() = default;
    virtual void load() = 0;
    virtual void showModeless() = 0;
    virtual void setText(const QString &text) = 0; // lblMsg
    virtual void refresh() = 0;
    virtual void hide() = 0;
    virtual void unload() = 0;
};

// A progress text, shown at once: every text a run writes is on screen before the run goes on.
inline void showText(ProgressView &progress, const QString &text)
{
    progress.setText(text);
    progress.refresh();
}

// The texts of the windows separate two lines with a CR alone (or CR LF); a label, a box or a
// terminal wants a LF.
[[nodiscard]] inline QString withLineFeeds(QString text)
{
    using namespace Qt::StringLiterals;
    text.replace(u"\r\n"_s, u"\n"_s);
    return text.replace(u'\r', u'\n');
}

// What the runs use of the main window MainForm.
class MainView
{
public:
    virtual ~MainView() = default;
    [[nodiscard]] virtual QString dirPath() const = 0; // the path of the directory list Dir
    virtual void clearGauList() = 0;
    virtual void addGauListItem(const QString &item) = 0;
    virtual void setSpaceText(const QString &text) = 0; // lblSpace
    virtual void refresh() = 0;
    // A message box titled `title`; returns the answer (Msg::AnswerOk, AnswerYes, AnswerNo).
    // A CR alone in the prompt separates two lines.
    virtual int msgBox(const QString &prompt, int flags, const QString &title) = 0;
};

// The fields of MainForm that the runs share.
struct MainFields
{
    qint16 nGauToClean = 0;
    QString cPathBackup; // empty: no backup
    QString cPathFS98;   // installation folder of the last analysis, with one backslash at its end
};

} // namespace GauModule
