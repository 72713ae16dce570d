#include "PlatformError.h"

#include <cstring>

namespace platform {

PlatformError::PlatformError(const QString &operation, const QString &windowsPath, const QString &reason)
    : std::runtime_error(QStringLiteral("Cannot %1 %2: %3").arg(operation, windowsPath, reason).toStdString()),
      m_operation(operation), m_path(windowsPath), m_reason(reason)
{
}

PlatformError PlatformError::fromErrno(const QString &operation, const QString &windowsPath, int error)
{
    return PlatformError(operation, windowsPath, QString::fromLocal8Bit(std::strerror(error)));
}

QString PlatformError::message() const
{
    return QStringLiteral("Cannot %1 %2: %3").arg(m_operation, m_path, m_reason);
}

} // namespace platform
