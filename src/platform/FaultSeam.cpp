/*
 * Keeps one process-wide fault hook in a function-local static. ScopedFaultHook swaps a hook in
 * and restores the old one, askFault asks the current hook, and checkFault turns a nonzero errno
 * from it into a thrown PlatformError.
 */
#include "FaultSeam.h"

#include "PlatformError.h"

#include <utility>

namespace platform {

namespace {
FaultHook &currentHook()
{
    static FaultHook hook;
    return hook;
}
} // namespace

// The hook it displaces is kept here and put back by the destructor.
ScopedFaultHook::ScopedFaultHook(FaultHook hook) : m_previous(std::exchange(currentHook(), std::move(hook)))
{
}

ScopedFaultHook::~ScopedFaultHook()
{
    currentHook() = std::move(m_previous);
}

int askFault(FileOp op, std::u16string_view windowsPath)
{
    const FaultHook &hook = currentHook();
    // An empty hook lets every operation go ahead.
    return hook ? hook(op, windowsPath) : 0;
}

void checkFault(FileOp op, std::u16string_view operation, std::u16string_view windowsPath)
{
    if (const int error = askFault(op, windowsPath))
        throw PlatformError::fromErrno(operation, windowsPath, error);
}

void checkFault(FileOp op, const ErrorContext &context)
{
    checkFault(op, context.operation, context.windowsPath);
}

} // namespace platform
