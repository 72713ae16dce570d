#pragma once

#include <windows.h>

// Places and sizes in twips (1/1440 inch), as the windows are laid out, turned into pixels with
// the screen's real DPI: 15 twips a pixel at 96 DPI, 10 at 144. The program says in its manifest
// that it is DPI-aware, so the system reports the real DPI and does not scale the windows.
namespace Twips {

struct Dpi
{
    int x = 96;
    int y = 96;
};

// The screen's logical DPI (GetDeviceCaps LOGPIXELSX and LOGPIXELSY).
[[nodiscard]] Dpi screenDpi();

[[nodiscard]] int toPixels(int twips, int dpi);
[[nodiscard]] int toPixelsX(int twips);
[[nodiscard]] int toPixelsY(int twips);
// A point given in twips from the client area's top left corner, in pixels.
[[nodiscard]] POINT point(int left, int top);
[[nodiscard]] RECT rect(int left, int top, int width, int height);

// Moves a control to its place: left, top, width and height in twips.
void place(HWND control, int left, int top, int width, int height);
// Sizes a window so that its client area is width x height twips, whatever its border and title.
void setClientSize(HWND window, int width, int height);

} // namespace Twips
