#pragma once

#include <windows.h>

#include <string_view>

// What the windows share in setting themselves up: fonts, icons, centring, tool tips, labels that
// size themselves, and the window that owns the windows kept out of the task bar.
namespace WindowSetup {

enum class Font {
    Dialog,     // the dialog font at 8.25 point
    DialogBold, // the same, bold
    TitleBold,  // the same at 9.75 point, bold
};

// The program's fonts, made once at the screen's DPI; they live until the program ends.
[[nodiscard]] HFONT font(Font font);
void setFont(HWND control, Font font);
// Gives every control of a window the dialog font.
void useDialogFont(HWND window);

// The program's icon (one 64 x 64 image) at the given size in pixels, shared: never destroyed.
[[nodiscard]] HICON programIcon(int size);
// The window's title-bar and task-bar icons.
void useProgramIcon(HWND window);

// Moves a window (its frame) to the middle of the screen's work area.
void centreOnScreen(HWND window);

// A label that sizes itself to its text, on one line, keeping its top left corner.
void fitToText(HWND label);

// A tool tip for each control that gets one; the tool tip window belongs to `window`.
[[nodiscard]] HWND createToolTips(HWND window);
void addToolTip(HWND toolTips, HWND control, std::u16string_view text);

// A top-level window that is never shown. Owned by it, a window gets no task-bar entry and still
// lives on its own: the progress window and the About box. Made on first use.
[[nodiscard]] HWND hiddenOwner();

} // namespace WindowSetup
