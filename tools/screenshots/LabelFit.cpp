/*
 * Reports each visible text label whose text, laid out in its contents rectangle with its
 * alignment and word wrap, spills outside that rectangle.
 */
#include "LabelFit.h"

#include <QLabel>
#include <QWidget>

using namespace Qt::StringLiterals;

QStringList clippedLabels(const QWidget *window)
{
    QStringList clipped;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // Hidden labels, empty labels and labels showing a pixmap are skipped.
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect given = label->contentsRect();
        const QRect needed = label->fontMetrics().boundingRect(given, flags, label->text());
        // For example, text needing 120 x 16 in a 100 x 16 rectangle is reported.
        if (!given.contains(needed))
            clipped.append(u"%1 needs %2 x %3, has %4 x %5"_s
                               .arg(label->objectName())
                               .arg(needed.width())
                               .arg(needed.height())
                               .arg(given.width())
                               .arg(given.height()));
    }
    return clipped;
}
