/*
 * Keeps one kernel handle under a single owner: a move leaves the source holding
 * INVALID_HANDLE_VALUE, so only the destination closes it, and reset() closes at most once before
 * emptying itself.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace platform::win32 {

// Owns one kernel handle (a file or a folder); move-only, closes on destruction.
class UniqueHandle
{
public:
    UniqueHandle() = default;
    // A null handle is stored as INVALID_HANDLE_VALUE, so valid() has one empty value to test for
    // both.
    explicit UniqueHandle(HANDLE handle) noexcept : m_handle(handle == nullptr ? INVALID_HANDLE_VALUE : handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle &&other) noexcept : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)) {}
    UniqueHandle &operator=(UniqueHandle &&other) noexcept
    {
        // Without this check a self-move would reset() and close the very handle it then takes
        // back.
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle &) = delete;
    UniqueHandle &operator=(const UniqueHandle &) = delete;

    [[nodiscard]] HANDLE get() const noexcept { return m_handle; }
    [[nodiscard]] bool valid() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }

    void reset() noexcept
    {
        if (valid())
            ::CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

} // namespace platform::win32
