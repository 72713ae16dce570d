// dialtrim.exe: Dialtrim's windows on Windows. It takes no command line and reads no environment:
// the installation folder comes from the registry, every choice lasts until the program ends.
#include "platform/PlatformError.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Registry.h"
#include "ui/win32/DialogLoop.h"
#include "ui/win32/MainForm.h"
#include "ui/win32/MsgBox.h"

#include "analysis/Views.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    try {
        platform::win32::Win32FileSystem fs;
        const platform::win32::Win32Registry registry;
        MainForm mainForm(fs, registry);
        mainForm.load();
        mainForm.show();
        // The program ends when its last window closes; an open About box keeps it running.
        return DialogLoop::run();
    } catch (const std::exception &error) {
        // Only making the main window can fail here: every command reports its own failures.
        MsgBox::show(nullptr, u"Dialtrim cannot start: " + platform::messageOf(error), GauModule::Msg::Critical,
                     GauModule::Msg::Title);
        return 1;
    }
}
