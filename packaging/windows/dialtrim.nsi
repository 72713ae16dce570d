; Dialtrim's installer for Windows (NSIS 3, Debian's makensis). packaging/windows/make-packages
; builds it:
;   makensis -DVERSION=1.3 -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> dialtrim.nsi
; For the current user (no administrator rights needed) or for all users of the computer: the installer
; asks administrators which; "/CurrentUser" or "/AllUsers" on the command line chooses without asking,
; "/S" installs silently. A Start menu entry and an uninstaller; uninstalling removes every file and
; registry value the installer made. Dialtrim itself stores no settings.

Unicode true
ManifestDPIAware true
ManifestSupportedOS all
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | OUTFILE
  !error "makensis needs -DVERSION, -DSTAGE and -DOUTFILE"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dialtrim"

; Per user or per machine. The uninstall entry says where the last installation went, in HKCU or HKLM,
; so that a new installation and the uninstaller find it.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "Dialtrim"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "UninstallString"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh

Name "Dialtrim ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "Dialtrim ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "Dialtrim"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Dialtrim ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The Dialtrim developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Dialtrim developers; MIT License"

!define MUI_ICON "${STAGE}\dialtrim.ico"
!define MUI_UNICON "${STAGE}\dialtrim.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\dialtrim.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Dialtrim"
  SetOutPath "$INSTDIR"
  File "${STAGE}\dialtrim.exe"
  File "${STAGE}\dialtrim-report.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; $SMPROGRAMS is the user's or all users' Start menu, as the install mode set it.
  CreateShortCut "$SMPROGRAMS\Dialtrim.lnk" "$INSTDIR\dialtrim.exe" "" "$INSTDIR\dialtrim.exe" 0 SW_SHOWNORMAL "" \
    "Find and remove the Flight Simulator 98 gauges that no aircraft uses"

  ; SHCTX is HKCU or HKLM, as the install mode set it.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Dialtrim"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dialtrim.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Dialtrim developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Dialtrim.lnk"
  Delete "$INSTDIR\dialtrim.exe"
  Delete "$INSTDIR\dialtrim-report.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
