#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace platform {

// Whether a host name (raw bytes from the file system) can be a Windows name: valid UTF-8 and
// none of \ / : * ? " < > | or a control character. Others are invisible to the program.
[[nodiscard]] bool isWindowsName(const QByteArray &hostName);

// The upper-case form used for every comparison of names (full Unicode upper case, as Wine does).
[[nodiscard]] QString upperName(QStringView name);

// Wine's listing order: by upper-case form, code unit by code unit, ties by the exact names.
[[nodiscard]] bool listingLess(const QString &a, const QString &b);

} // namespace platform
