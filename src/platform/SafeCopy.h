#pragma once

#include "HostFolder.h"
#include "PlatformError.h"

#include <QByteArray>

namespace platform {

// One open regular file copied into a folder under a new name without ever replacing a file there.
// The bytes go to an unnamed file in the destination folder (O_TMPFILE), are flushed to disk, and
// only then get the name, which must still be free; a run killed meanwhile leaves nothing behind.
// Where the file system has no unnamed files, a temporary dot name stands in and is removed on any
// failure and on any signal that ends the process (see TemporaryFile). The source must stay as it was opened (its identity) until the
// copy is complete. Failures are PlatformErrors naming the source or the destination, as fits.
class SafeCopy
{
public:
    SafeCopy(int sourceFd, const FileIdentity &sourceIdentity, ErrorContext source, const HostFolder &folder,
             QByteArray name, ErrorContext destination);

    void run() const;

private:
    void copyBytes(int target) const;
    void copyThroughTemporaryName(int folderFd) const;
    [[noreturn]] void failSource(int error) const { m_source.fail(error); }
    [[noreturn]] void failDestination(int error) const { m_destination.fail(error); }

    int m_sourceFd;
    FileIdentity m_sourceIdentity;
    ErrorContext m_source;
    const HostFolder &m_folder; // non-owning: the caller holds it for the copy
    QByteArray m_name;
    ErrorContext m_destination;
};

} // namespace platform
