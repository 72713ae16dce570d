#pragma once

#include <QObject>
#include <QString>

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
