#include "Twips.h"

namespace Twips {

Dpi screenDpi()
{
    // The screen's DPI does not change while the program runs (a change needs a new sign-in; a
    // DPI-aware program on a monitor of another DPI is scaled by the system), so it is read once.
    static const Dpi dpi = [] {
        Dpi read;
        if (HDC screen = GetDC(nullptr)) {
            read = {GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
            ReleaseDC(nullptr, screen);
        }
        return read;
    }();
    return dpi;
}

int toPixels(int twips, int dpi)
{
    return MulDiv(twips, dpi, 1440);
}

int toPixelsX(int twips)
{
    return toPixels(twips, screenDpi().x);
}

int toPixelsY(int twips)
{
    return toPixels(twips, screenDpi().y);
}

POINT point(int left, int top)
{
    return {toPixelsX(left), toPixelsY(top)};
}

RECT rect(int left, int top, int width, int height)
{
    const POINT origin = point(left, top);
    return {origin.x, origin.y, origin.x + toPixelsX(width), origin.y + toPixelsY(height)};
}

void place(HWND control, int left, int top, int width, int height)
{
    const RECT r = rect(left, top, width, height);
    MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

void setClientSize(HWND window, int width, int height)
{
    // The border and title measured on the window itself, which AdjustWindowRectEx can get wrong
    // under a visual style.
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, toPixelsX(width) + frameWidth, toPixelsY(height) + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace Twips
