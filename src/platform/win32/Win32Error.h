#pragma once

#include "platform/PlatformError.h"

#include <string>

namespace platform::win32 {

// The reason a failure gives for a Windows error code (GetLastError()). Where the Linux build meets
// the same failure, the reason is the same text ("Permission denied", "File exists", "Drive not
// ready"), so that both builds word a failure alike; other codes keep Windows' own message.
[[nodiscard]] std::u16string reasonOf(unsigned long error);

// The Windows error code of an NTSTATUS, as the Win32 calls would report it.
[[nodiscard]] unsigned long errorOfStatus(long status);

// Throws the PlatformError of a Windows error code in the given context.
[[noreturn]] void fail(const ErrorContext &context, unsigned long error);
// The same with GetLastError().
[[noreturn]] void failLast(const ErrorContext &context);

} // namespace platform::win32
