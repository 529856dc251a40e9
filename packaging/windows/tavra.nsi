; Tavra's installer: installs for the current user only (no administrator rights), adds a
; Start-menu shortcut and an uninstaller listed in the user's installed programs.
;
; makensis -DVERSION=1.0.0 -DARCH=x86_64 -DSTAGE=<staged folder> -DICON=<.ico> -DOUTFILE=<setup.exe> tavra.nsi

; The 64-bit game gets a 64-bit installer: it runs wherever the game does, also where no
; 32-bit program can (64-bit-only Windows and Wine hosts).
!if "${ARCH}" == "x86_64"
  Target amd64-unicode
!else
  Unicode true
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavra"

Name "Tavra"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tavra"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Tavra"
VIAddVersionKey "FileDescription" "Tavra installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "The Tavra developers"
VIAddVersionKey "LegalCopyright" "The Tavra developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tavra.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Tavra"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Tavra"
  SetOutPath "$INSTDIR"
  File "${STAGE}\tavra.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\help.html"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.*"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tavra.lnk" "$INSTDIR\tavra.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tavra"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Tavra developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavra.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes only what the installer put there, so a folder the player chose keeps anything else.
Section "Uninstall"
  Delete "$SMPROGRAMS\Tavra.lnk"
  Delete "$INSTDIR\tavra.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\help.html"
  Delete "$INSTDIR\licenses\*.*"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
