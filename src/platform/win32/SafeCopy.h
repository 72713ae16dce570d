#pragma once

#include "FileIdentity.h"
#include "Win32Folder.h"

#include "platform/PlatformError.h"

#include <windows.h>

#include <string>

namespace platform::win32 {

// One open regular file copied into a folder under a new name without ever replacing a file there.
// The bytes go to a temporary file in the destination folder that is marked for deletion as soon as
// it is made, so the system removes it with its handle whatever ends the program, a kill included.
// Once the copy is complete and flushed to disk the mark is taken back and the file is moved to its
// name (MoveFileExW, never replacing, written through). Where the file system refuses the mark, the
// temporary goes on any failure and on Ctrl+C. The source must stay as it was opened (its identity)
// until the copy is complete. Failures are PlatformErrors naming the source or the destination.
class SafeCopy
{
public:
    // The contexts refer to texts that outlive the copy (see ErrorContext).
    SafeCopy(HANDLE source, const FileIdentity &sourceIdentity, DWORD sourceAttributes, ErrorContext sourceContext,
             const FolderHandle &folder, std::u16string name, ErrorContext destination);

    void run() const;

private:
    void copyBytes(HANDLE target) const;

    HANDLE m_source; // non-owning: the caller holds it for the copy
    FileIdentity m_sourceIdentity;
    DWORD m_sourceAttributes;
    ErrorContext m_sourceContext;
    const FolderHandle &m_folder; // non-owning, likewise
    std::u16string m_name;
    ErrorContext m_destination;
};

} // namespace platform::win32
