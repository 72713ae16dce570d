#include "HostPath.h"

#include <QDir>

namespace install {

std::optional<QString> absoluteHostPath(const QString &path)
{
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // Qt gives the empty text when the current folder is gone.
    const QString current = QDir::currentPath();
    if (current.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(current + u'/' + path);
}

} // namespace install
