#pragma once

#include <QObject>
#include <QScreen>
#include <QString>
#include <QWidget>

// The child of `parent` named `name`. A missing control ends the test program, naming it, so that
// a renamed control fails loudly rather than as a crash.
template <typename T>
[[nodiscard]] T *requireChild(const QObject *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Whether the window's client area is centred on its screen's available area, give or take the
// pixel that an odd size leaves over.
[[nodiscard]] inline bool centredOnScreen(const QWidget *window)
{
    const QPoint offset = window->geometry().center() - window->screen()->availableGeometry().center();
    return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}
