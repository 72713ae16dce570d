#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// Whether a host name (raw bytes from the file system) can be a Windows name: valid UTF-8 and
// none of \ / : * ? " < > | or a control character. Others are invisible to the program.
[[nodiscard]] bool isWindowsName(const QByteArray &hostName);

// The host name decoded, or nullopt when it cannot be a Windows name (see isWindowsName).
[[nodiscard]] std::optional<QString> windowsNameFromHost(QByteArrayView hostName);

// Whether a name given by the program (one path component) can name a file: not empty, none of the
// characters above, no unpaired surrogate.
[[nodiscard]] bool isValidWindowsName(QStringView name);

// The upper-case form used for every comparison of names (full Unicode upper case, as Wine does).
[[nodiscard]] QString upperName(QStringView name);
// The same; a name that is its own upper-case form comes back shared, not copied.
[[nodiscard]] QString upperName(const QString &name);

// Code unit by code unit (UTF-16) comparison, below Qt's own collation-free ordering on purpose.
[[nodiscard]] bool codeUnitLess(QStringView a, QStringView b);

// Wine's listing order: by upper-case form, code unit by code unit, ties by the exact names.
[[nodiscard]] bool listingLess(const QString &a, const QString &b);

} // namespace platform
