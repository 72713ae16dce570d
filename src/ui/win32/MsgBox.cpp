#include "MsgBox.h"

#include "DialogLoop.h"
#include "WinText.h"

#include "analysis/Views.h"
#include "platform/PlatformError.h"
#include "platform/win32/WideText.h"

namespace MsgBox {

namespace {

// The flags the windows use: buttons (low bits) and icon; nothing that changes where the box goes.
constexpr UINT kAllowedFlags = MB_TYPEMASK | MB_ICONMASK;

} // namespace

int show(HWND owner, std::u16string_view prompt, int flags, std::u16string_view title)
{
    // The box disables its owner itself; the other windows (an About box) wait as well.
    DialogLoop::ThreadModal others(owner);
    const int answer = MessageBoxW(owner, platform::win32::wide(WinText::withLineBreaks(prompt)).c_str(),
                                   platform::win32::wide(title).c_str(),
                                   (static_cast<UINT>(flags) & kAllowedFlags) | MB_SETFOREGROUND);
    // A box that cannot be shown (no memory) answers 0: taken as the safe answer.
    if (answer == 0)
        return (flags & MB_TYPEMASK) == MB_YESNO ? GauModule::Msg::AnswerNo : GauModule::Msg::AnswerOk;
    return answer;
}

std::u16string failureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return platform::messageOf(error);
    } catch (...) {
        return u"Unexpected failure";
    }
}

} // namespace MsgBox
