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

ScopedFaultHook::ScopedFaultHook(FaultHook hook) : m_previous(std::exchange(currentHook(), std::move(hook)))
{
}

ScopedFaultHook::~ScopedFaultHook()
{
    currentHook() = std::move(m_previous);
}

void checkFault(FileOp op, const QString &operation, const QString &windowsPath)
{
    const FaultHook &hook = currentHook();
    if (!hook)
        return;
    if (const int error = hook(op, windowsPath))
        throw PlatformError::fromErrno(operation, windowsPath, error);
}

} // namespace platform
