// Forced into GoogleTest and its users in the Windows build (cmake/GoogleTestFromSource.cmake).
// GoogleTest's Notification is written with std::mutex, which the "win32" thread model of mingw-w64
// lacks; this one waits on a Windows event instead, so the rest of GoogleTest keeps its Windows
// threading (death tests included).
#pragma once

#include <windows.h>

namespace testing {
namespace internal {

class Notification
{
public:
    Notification() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { ::CloseHandle(m_event); }
    Notification(const Notification &) = delete;
    Notification &operator=(const Notification &) = delete;

    void Notify() { ::SetEvent(m_event); }
    void WaitForNotification() { ::WaitForSingleObject(m_event, INFINITE); }

private:
    HANDLE m_event;
};

} // namespace internal
} // namespace testing
