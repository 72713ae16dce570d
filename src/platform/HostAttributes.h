#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

namespace platform {

// The attribute word as Wine gives it for a host file (Attr bits):
//   folder 16, anything else 32; read-only when no write permission bit is set at all;
//   hidden and system from the extended attribute user.DOSATTRIB when it exists, else hidden for a
//   name starting with "."; links followed; a dangling link, or what is neither file nor folder,
//   is system.
// nullopt with `error` set when the host path cannot be examined (ENOENT, EACCES, ...).
[[nodiscard]] std::optional<int> hostAttributes(const QByteArray &hostPath, QStringView name, int &error);

// What a caller already knows of a host path, read moments before, so it is not read again.
struct KnownHostFacts
{
    std::optional<int> hiddenAndSystem; // the stored (or dot-name) hidden and system bits
};

// As above, taking the known facts instead of reading them.
[[nodiscard]] std::optional<int> hostAttributes(const QByteArray &hostPath, QStringView name, int &error,
                                                const KnownHostFacts &known);

// The word without the read-only bit, for listings: the entry type from readdir is used where it
// suffices. nullopt when the entry vanished meanwhile.
[[nodiscard]] std::optional<int> listingAttributes(const QByteArray &hostPath, QStringView name,
                                                   unsigned char direntType);

// Sets the word: read-only clears every write bit, otherwise the owner may write; hidden and
// system are stored in user.DOSATTRIB. Returns 0 or an errno value.
[[nodiscard]] int setHostAttributes(const QByteArray &hostPath, QStringView name, int attributes);

} // namespace platform
