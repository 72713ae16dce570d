#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// The one failure of the platform layer. Its message reads
//   "Cannot <operation> <Windows path>: <reason>"
// for example "Cannot delete C:\FS98\GAUGES\Clock.GAU: Permission denied".
class PlatformError : public std::runtime_error
{
public:
    PlatformError(const QString &operation, const QString &windowsPath, const QString &reason);

    // From an errno value; the reason is the system's text for it.
    static PlatformError fromErrno(const QString &operation, const QString &windowsPath, int error);

    [[nodiscard]] const QString &operation() const noexcept { return m_operation; }
    [[nodiscard]] const QString &windowsPath() const noexcept { return m_path; }
    [[nodiscard]] const QString &reason() const noexcept { return m_reason; }
    [[nodiscard]] QString message() const;

private:
    QString m_operation;
    QString m_path;
    QString m_reason;
};

// The operation words of the platform layer's failures, each spelt once.
namespace Operation {
using namespace Qt::StringLiterals;
inline const QString Open = u"open"_s;
inline const QString List = u"list"_s;
inline const QString Read = u"read"_s;
inline const QString ReadAttributes = u"read attributes of"_s;
inline const QString SetAttributes = u"set attributes of"_s;
inline const QString Length = u"get the length of"_s;
inline const QString Copy = u"copy"_s;
inline const QString Delete = u"delete"_s;
} // namespace Operation

// What a failure names: the operation and the Windows path it was asked for.
struct ErrorContext
{
    QString operation;
    QString windowsPath;

    [[noreturn]] void fail(int error) const;
    [[noreturn]] void fail(const QString &reason) const;
};

} // namespace platform
