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
class WinFileSystem;
}

// The start-up window: the installation folder chosen with a drive and a directory list, the
// commands "&Test", "&Clean now!!!" and "&About", the backup choice, the gauges found and the space
// estimate. Controls carry their names as object names (lblFS98, Drive, Dir, cmdTest, ...).
class MainForm : public QWidget, public GauModule::MainView
{
    Q_OBJECT

public:
    explicit MainForm(platform::WinFileSystem &fs, QWidget *parent = nullptr);
    ~MainForm() override;

    // Form_Load as the program starts it: before the window is first shown, a failure reported.
    void load();

    // Runs a command of the window. A failure stops it, takes the progress window down and is shown
    // in a message box; the program goes on. Nested commands report through the outermost one.
    void runCommand(const std::function<void()> &command);

    // --- what the runs use (GauModule::MainView) -----------------------------------------------
    [[nodiscard]] QString dirPath() const override;
    void clearGauList() override;
    void addGauListItem(const QString &item) override;
    void setSpaceText(const QString &text) override;
    void refresh() override;
    int msgBox(const QString &prompt, int flags, const QString &title) override;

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
    void reportFailure(const QString &message);

    platform::WinFileSystem &m_fs; // non-owning: one file system serves the whole program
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
