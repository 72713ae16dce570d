#pragma once

#include <QString>

#include <optional>

namespace install {

// A host path made absolute and clean; a relative one is taken from the process's current folder.
// nullopt for a relative path while the current folder cannot be known (it was deleted): taking it
// from "/" instead would name another folder.
[[nodiscard]] std::optional<QString> absoluteHostPath(const QString &path);

} // namespace install
