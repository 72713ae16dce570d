#pragma once

#include "CheckBox.h"
#include "DialogForm.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "MsgForm.h"

#include "analysis/Views.h"

#include <functional>
#include <memory>

namespace platform {
class Registry;
class WinFileSystem;
} // namespace platform

// The start-up window: the installation folder chosen with a drive and a directory list, the
// commands "&Test", "&Clean now!!!" and "&About", the backup choice, the gauges found and the space
// estimate. Its controls carry the ids of resource.h.
class MainForm : public DialogForm, public GauModule::MainView
{
public:
    // Makes the window, hidden. The registry tells where the simulator is installed (Form_Load).
    MainForm(platform::WinFileSystem &fs, const platform::Registry &registry);

    // Form_Load as the program starts it: before the window is first shown, a failure reported.
    void load();
    // Shows the window, once, centred on the screen, with the focus on the drive list.
    void show();

    // Runs a command of the window. A failure stops it, takes the progress window down and is shown
    // in a message box; the program goes on. Nested commands report through the outermost one.
    void runCommand(const std::function<void()> &command);

    // --- what the runs use (GauModule::MainView) -----------------------------------------------
    [[nodiscard]] std::u16string dirPath() const override;
    void clearGauList() override;
    void addGauListItem(std::u16string_view item) override;
    void setSpaceText(std::u16string_view text) override;
    void refresh() override;
    int msgBox(std::u16string_view prompt, int flags, std::u16string_view title) override;

protected:
    INT_PTR handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void destroyed() override;

private:
    // --- handlers ------------------------------------------------------------------------------
    void Form_Load();
    void Drive_Change();
    void Dir_Change();
    void cmdTest_Click();
    void cmdClean_Click();
    void chkBackup_Click();
    void cmdAbout_Click();

    // --- messages --------------------------------------------------------------------------------
    void onInitDialog();
    void onCommand(int id, int code);
    [[nodiscard]] bool onDialogKey(const MSG &key);
    void onClose();

    void createSelectors();
    void createCommands();
    void createResults();
    [[nodiscard]] HWND placed(int id, int left, int top, int width, int height) const;
    void runClick(void (MainForm::*handler)());
    void reportFailure(std::u16string_view message);

    platform::WinFileSystem &m_fs; // non-owning: one file system serves the whole program
    const platform::Registry &m_registry; // non-owning: the program's, as the file system
    GauModule::MainFields m_fields;
    MsgForm m_msgForm;
    int m_commandDepth = 0;

    // Controls: the window owns their windows; these wrap them.
    HWND lblFS98 = nullptr;
    std::unique_ptr<DriveListBox> Drive;
    std::unique_ptr<CheckBox> chkBackup;
    HWND lblBackupDir = nullptr;
    std::unique_ptr<DirListBox> Dir;
    HWND cmdTest = nullptr;
    HWND cmdClean = nullptr;
    HWND cmdAbout = nullptr;
    HWND Label2 = nullptr;
    HWND Label3 = nullptr;
    HWND GauList = nullptr;
    HWND lblSpace = nullptr;
};
