/*
 * Turns twips into pixels at the widget's logical DPI, each axis with its own DPI.
 */
#include "Twips.h"

#include <QRect>
#include <QSize>
#include <QWidget>

#include <cmath>

namespace Twips {

int toPixels(int twips, int dpi)
{
    // Rounded to the nearest pixel: 1440 twips at 96 dpi give 96 pixels, and 120 twips give 8.
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

QSize size(const QWidget *widget, int width, int height)
{
    return {toPixels(width, widget->logicalDpiX()), toPixels(height, widget->logicalDpiY())};
}

QRect rect(const QWidget *widget, int left, int top, int width, int height)
{
    // The position and the size are each rounded separately, so the right edge can differ by a
    // pixel from converting it directly.
    return {QPoint(toPixels(left, widget->logicalDpiX()), toPixels(top, widget->logicalDpiY())),
            size(widget, width, height)};
}

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(rect(widget, left, top, width, height));
}

} // namespace Twips
