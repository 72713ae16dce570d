#pragma once

class QRect;
class QSize;
class QWidget;

// Places and sizes are given in twips (1/1440 inch) and scale with the screen's logical DPI.
namespace Twips {

[[nodiscard]] int toPixels(int twips, int dpi);
[[nodiscard]] QSize size(const QWidget *widget, int width, int height);
[[nodiscard]] QRect rect(const QWidget *widget, int left, int top, int width, int height);
// Gives the widget the place and size, measured from its parent's client area.
void place(QWidget *widget, int left, int top, int width, int height);

} // namespace Twips
