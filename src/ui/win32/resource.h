// The resource and control ids of the Win32 windows, shared by dialtrim.rc, the windows and the
// GUI walk (tools/win32walk), which finds the controls by them.
#pragma once

#define IDI_DIALTRIM 1

#define IDD_MAINFORM 100
#define IDD_BACKUPDIRFORM 101
#define IDD_MSGFORM 102
#define IDD_FRMABOUT 103

// MainForm
#define IDC_MAIN_LBLFS98 1001
#define IDC_MAIN_DRIVE 1002
#define IDC_MAIN_CHKBACKUP 1003
#define IDC_MAIN_LBLBACKUPDIR 1004
#define IDC_MAIN_DIR 1005
#define IDC_MAIN_CMDTEST 1006
#define IDC_MAIN_CMDCLEAN 1007
#define IDC_MAIN_CMDABOUT 1008
#define IDC_MAIN_LABEL2 1009
#define IDC_MAIN_LABEL3 1010
#define IDC_MAIN_GAULIST 1011
#define IDC_MAIN_LBLSPACE 1012

// BackupDirForm
#define IDC_BACKUP_LABEL1 1101
#define IDC_BACKUP_DRIVE 1102
#define IDC_BACKUP_DIR 1103
#define IDC_BACKUP_CMDCONFIRM 1104
#define IDC_BACKUP_CMDCANCEL 1105

// MsgForm
#define IDC_MSG_LBLMSG 1201

// frmAbout. cmdOK is IDOK (1): Enter, as the dialog's default command, presses it.
#define IDC_ABOUT_PICICON 1301
#define IDC_ABOUT_LBLTITLE 1302
#define IDC_ABOUT_LBLDESCRIPTION 1303
#define IDC_ABOUT_LABEL1 1304
#define IDC_ABOUT_LABEL2 1305
#define IDC_ABOUT_LBLDISCLAIMER 1306
#define IDC_ABOUT_CMDOK 1
