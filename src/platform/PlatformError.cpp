#include "PlatformError.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

QString messageOf(const QString &operation, const QString &windowsPath, const QString &reason)
{
    return u"Cannot %1 %2: %3"_s.arg(operation, windowsPath, reason);
}

} // namespace

PlatformError::PlatformError(const QString &operation, const QString &windowsPath, const QString &reason)
    : std::runtime_error(messageOf(operation, windowsPath, reason).toStdString()), m_operation(operation),
      m_path(windowsPath), m_reason(reason)
{
}

PlatformError PlatformError::fromErrno(const QString &operation, const QString &windowsPath, int error)
{
    return PlatformError(operation, windowsPath, QString::fromLocal8Bit(std::strerror(error)));
}

QString PlatformError::message() const
{
    return messageOf(m_operation, m_path, m_reason);
}

void ErrorContext::fail(int error) const
{
    throw PlatformError::fromErrno(operation, windowsPath, error);
}

void ErrorContext::fail(const QString &reason) const
{
    throw PlatformError(operation, windowsPath, reason);
}

} // namespace platform
