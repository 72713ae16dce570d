// ctrlc LOGFILE [SECONDS]
// Waits SECONDS (default 30) and appends to LOGFILE what reaches it meanwhile: each console control event
// that the SetConsoleCtrlHandler handler receives, and whether atexit handlers run. The handler returns
// FALSE, as a cleanup handler would, so that the default handler then ends the process.
#include "ProbeOutput.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

std::wstring logPath;

void logLine(const std::string& line)
{
    const HANDLE file = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

const char* eventName(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT: return "CTRL_C_EVENT";
    case CTRL_BREAK_EVENT: return "CTRL_BREAK_EVENT";
    case CTRL_CLOSE_EVENT: return "CTRL_CLOSE_EVENT";
    case CTRL_LOGOFF_EVENT: return "CTRL_LOGOFF_EVENT";
    case CTRL_SHUTDOWN_EVENT: return "CTRL_SHUTDOWN_EVENT";
    default: return "other";
    }
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    logLine(std::string("handler ") + eventName(event) + " on thread " + probe::number(GetCurrentThreadId()) + "\n");
    return FALSE;
}

void onExit() { logLine("atexit\n"); }

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        probe::err("usage: ctrlc LOGFILE [SECONDS]\n");
        return 2;
    }
    logPath = argv[1];
    const int seconds = argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 30;
    std::atexit(onExit);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    logLine("started " + probe::number(GetCurrentProcessId()) + " main thread " + probe::number(GetCurrentThreadId())
            + "\n");
    probe::out("ready\n");
    for (int i = 0; i < seconds * 10; ++i)
        Sleep(100);
    logLine("timeout\n");
    return 0;
}
