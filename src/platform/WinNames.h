#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// A host name (raw bytes from the file system) as Wine lists it: UTF-8, each byte that is not part
// of a well-formed sequence shown as U+FFFD. Characters that Windows forbids stay as they are.
[[nodiscard]] QString listedName(QByteArrayView hostName);

// Whether a path component can be reached by name, as Wine reaches it: not empty, none of
// < > | " ? * \ / or a control character, and not ending in a dot. A colon, U+FFFD and spaces at
// either end are reachable.
[[nodiscard]] bool isReachableName(QStringView name);

// The upper-case form used for every comparison of names: one to one per UTF-16 code unit, with
// Unicode's simple mapping, as Windows' and Wine's tables ("ß" stays "ß"; surrogates are unchanged).
[[nodiscard]] QString upperName(QStringView name);
// The same; a name that is its own upper-case form comes back shared, not copied.
[[nodiscard]] QString upperName(const QString &name);
// The same into `out`, which keeps its storage from one call to the next.
void upperNameInto(QStringView name, QString &out);

// Code unit by code unit (UTF-16) comparison, below Qt's own collation-free ordering on purpose.
[[nodiscard]] bool codeUnitLess(QStringView a, QStringView b);

// Wine's listing order: by upper-case form, code unit by code unit, ties by the exact names.
[[nodiscard]] bool listingLess(const QString &a, const QString &b);
// The same for callers that hold the upper-case forms already.
[[nodiscard]] bool listingLessWithUpper(QStringView upperA, QStringView a, QStringView upperB, QStringView b);

// Whether a name starts with a dot (and is not "." or ".."): Wine shows such a file hidden.
[[nodiscard]] bool isDotName(QStringView name);

} // namespace platform
