#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace GauModule {

// Message box flags and answers, with the platform's values, and the title every box carries.
namespace Msg {
inline constexpr int Critical = 16;
inline constexpr int YesNoQuestion = 36; // Yes and No buttons, question icon
inline constexpr int Information = 64;   // OK button, information icon
inline constexpr int AnswerOk = 1;
inline constexpr int AnswerYes = 6;
inline constexpr int AnswerNo = 7;
inline constexpr std::u16string_view Title = u"Dialtrim";
} // namespace Msg

// The progress window MsgForm as the runs drive it. "Any other use while not loaded" (setText,
// refresh, show) first loads it, hidden.
class ProgressView
{
public:
    virtual ~ProgressView() = default;
    virtual void load() = 0;
    virtual void showModeless() = 0;
    virtual void setText(std::u16string_view text) = 0; // lblMsg
    virtual void refresh() = 0;
    virtual void hide() = 0;
    virtual void unload() = 0;
    // Whether the texts are shown anywhere: a run without windows may skip making them.
    [[nodiscard]] virtual bool showsTexts() const { return true; }
};

// A progress text, shown at once: every text a run writes is on screen before the run goes on.
inline void showText(ProgressView &progress, std::u16string_view text)
{
    progress.setText(text);
    progress.refresh();
}

// The same for a text in two parts ("Checking " and a name), joined only when it is shown anywhere.
void showText(ProgressView &progress, std::u16string_view opening, std::u16string_view rest);

// The texts of the windows separate two lines with a CR alone (or CR LF); a label, a box or a
// terminal wants a LF.
[[nodiscard]] std::u16string withLineFeeds(std::u16string_view text);

// What the runs use of the main window MainForm.
class MainView
{
public:
    virtual ~MainView() = default;
    [[nodiscard]] virtual std::u16string dirPath() const = 0; // the path of the directory list Dir
    virtual void clearGauList() = 0;
    virtual void addGauListItem(std::u16string_view item) = 0;
    virtual void setSpaceText(std::u16string_view text) = 0; // lblSpace
    virtual void refresh() = 0;
    // A message box titled `title`; returns the answer (Msg::AnswerOk, AnswerYes, AnswerNo).
    // A CR alone in the prompt separates two lines.
    virtual int msgBox(std::u16string_view prompt, int flags, std::u16string_view title) = 0;
};

// The fields of MainForm that the runs share.
struct MainFields
{
    std::int16_t nGauToClean = 0;
    std::u16string cPathBackup; // empty: no backup
    std::u16string cPathFS98;   // installation folder of the last analysis, with one backslash at its end
};

} // namespace GauModule
