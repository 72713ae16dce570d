#pragma once

#include <functional>
#include <string_view>

namespace platform {

struct ErrorContext;

// Every file operation of the platform layer asks this seam first, so tests can make any of them
// fail (permission denied, disk full, a file that vanished) without root tricks.
enum class FileOp {
    List,          // opening or reading a folder listing
    ReadAttributes,
    SetAttributes,
    Length,
    OpenText,      // opening a text file for reading
    ReadText,      // reading its bytes
    CopyRead,      // reading the source of a copy
    CopyWrite,     // writing, flushing or naming the destination of a copy
    Delete,
    CopyUnnamed,   // creating a copy as an unnamed file; EOPNOTSUPP stands for a file system without one
};

// Returns 0 to let the operation go ahead, or an errno value (EACCES, ENOSPC, ENOENT, ...) that the
// operation then fails with. The hook may also change the disk itself (remove the file, say) and
// return 0, to stage a race.
using FaultHook = std::function<int(FileOp op, std::u16string_view windowsPath)>;

// Installs the hook for the whole process while the object lives; the previous one comes back after.
class ScopedFaultHook
{
public:
    explicit ScopedFaultHook(FaultHook hook);
    ~ScopedFaultHook();
    ScopedFaultHook(const ScopedFaultHook &) = delete;
    ScopedFaultHook &operator=(const ScopedFaultHook &) = delete;

private:
    FaultHook m_previous;
};

// Called by the platform layer before each operation; throws the PlatformError that a hook asks for.
void checkFault(FileOp op, std::u16string_view operation, std::u16string_view windowsPath);
void checkFault(FileOp op, const ErrorContext &context);
// What a hook asks for, without throwing: 0 or an errno value.
[[nodiscard]] int askFault(FileOp op, std::u16string_view windowsPath);

} // namespace platform
