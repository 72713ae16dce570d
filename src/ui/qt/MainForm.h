#pragma once

#include "MsgForm.h"

#include "analysis/Views.h"

#include <QWidget>

#include <functional>

class DirListBox;
class DriveListBox;
class QCheckBox;
class QLabel;
class QPushButton;
class SortedListBox;

namespace platform {
class Registry;
class WinFileSystem;
} // namespace platform

// The start-up window: the installation folder chosen with a drive and a directory list, the
// commands "&Test", "&Clean now!!!" and "&About", the backup choice, the gauges found and the space
// estimate. Controls carry their names as object names (lblFS98, Drive, Dir, cmdTest, ...).
class MainForm : public QWidget, public GauModule::MainView
{
    Q_OBJECT

public:
    // The registry tells where the simulator is installed (see Form_Load).
    MainForm(platform::WinFileSystem &fs, const platform::Registry &registry, QWidget *parent = nullptr);
    ~MainForm() override;

    // Form_Load as the program starts it: before the window is first shown, a failure reported.
    void load();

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

private:
    // --- handlers ------------------------------------------------------------------------------
    void Form_Load();
    void Drive_Change();
    void Dir_Change();
    void cmdTest_Click();
    void cmdClean_Click();
    void chkBackup_Click();
    void cmdAbout_Click();

    void createSelectors();
    void createCommands();
    void createResults();
    void connectHandlers();
    void reportFailure(std::u16string_view message);

    platform::WinFileSystem &m_fs; // non-owning: one file system serves the whole program
    const platform::Registry &m_registry; // non-owning: the program's, as the file system
    GauModule::MainFields m_fields;
    MsgForm m_msgForm;
    int m_commandDepth = 0;

    // non-owning: the window owns its controls
    QLabel *lblFS98 = nullptr;
    DriveListBox *Drive = nullptr;
    QCheckBox *chkBackup = nullptr;
    QLabel *lblBackupDir = nullptr;
    DirListBox *Dir = nullptr;
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdClean = nullptr;
    QPushButton *cmdAbout = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    SortedListBox *GauList = nullptr;
    QLabel *lblSpace = nullptr;
};
