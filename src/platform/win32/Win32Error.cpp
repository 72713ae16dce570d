/*
 * Turns a Windows error code into the reason text a PlatformError carries, and throws it through
 * an ErrorContext. reasonOf tries fixed wordings first, then the C library's text for any code
 * errnoOf maps to an errno, and otherwise falls back to Windows' own message from systemText.
 * errorOfStatus first turns an NTSTATUS into such a code, so native calls fail through the same
 * path.
 */
#include "Win32Error.h"

#include "WideText.h"

#include "platform/Text.h"

#include <windows.h>
#include <winternl.h>

#include <cerrno>

namespace platform::win32 {

namespace {

// The C library's error for the Windows codes that the Linux build knows by that error.
int errnoOf(unsigned long error)
{
    // A code with no errno match gives 0, which reasonOf takes as the sign to use the system
    // message; ERROR_SHARING_VIOLATION, for one, is not listed and keeps Windows' wording.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return EIO;
    default:
        return 0;
    }
}

// Windows' message for a code, without its line break and final full stop.
std::u16string systemText(unsigned long error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                              | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text itself and stores its
    // address through the cast pointer, to be released by LocalFree; a length of 0 means no
    // message.
    std::u16string text = length > 0 ? fromWide(std::wstring_view(buffer, length)) : std::u16string();
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ' || text.back() == u'.'))
        text.pop_back();
    // An unknown code, or one whose message was nothing but trimmed characters, is given as the
    // code in decimal.
    if (text.empty())
        text = u"Windows error " + decimal(std::uint64_t(error));
    return text;
}

} // namespace

std::u16string reasonOf(unsigned long error)
{
    switch (error) {
    case ERROR_NOT_READY:
        return u"Drive not ready";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return u"Invalid name";
    default:
        break;
    }
    if (const int e = errnoOf(error))
        return errorText(e);
    return systemText(error);
}

unsigned long errorOfStatus(long status)
{
    return ::RtlNtStatusToDosError(NTSTATUS(status));
}

void fail(const ErrorContext &context, unsigned long error)
{
    context.fail(reasonOf(error));
}

void failLast(const ErrorContext &context)
{
    fail(context, ::GetLastError());
}

} // namespace platform::win32
