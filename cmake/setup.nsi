; The setup of the Windows build, with a Polish wizard: made by the target `setup` through
; cmake/make_setup.cmake, which stages the installation that `cmake --install` makes and writes
; the generated lists included below; do not run makensis on it by hand.
; Given by make_setup.cmake: VERSION (x.y.z), PUBLISHER, COPYRIGHT, ICON, LICENCE, OUTFILE,
; INSTALLED_SIZE (KiB) and, in the work folder, files.nsh, remove-files.nsh, shortcuts.nsh,
; remove-shortcuts.nsh, desktop.nsh, remove-desktop.nsh and signing.nsh.
; This file is UTF-8 with a byte-order mark: makensis reads the Polish letters right only so.

Unicode true
; The programs are 64-bit, and so is the setup: Program Files and the registry are the native ones.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "signing.nsh"

; The product's key in the installed-programs list, for ever: a newer setup finds the older
; installation there and replaces it in the same folder.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TolmarConverters"

Name "Konwertery Tolmar"
Caption "Konwertery Tolmar ${VERSION} — instalacja"
UninstallCaption "Konwertery Tolmar — odinstalowanie"
OutFile "${OUTFILE}"
; The folder of the MSI's installation; an installed version's own folder wins.
InstallDir "$PROGRAMFILES64\Konwertery Tolmar"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Konwertery Tolmar ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1045 "ProductName" "Konwertery Tolmar"
VIAddVersionKey /LANG=1045 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1045 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1045 "FileDescription" "Instalator konwerterów Tolmar"
VIAddVersionKey /LANG=1045 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1045 "ProductVersion" "${VERSION}"

Var StartMenuFolder
; The folder of an installed version: a newer setup installs there, without asking again.
Var InstalledFolder

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_STARTMENUPAGE_DEFAULTFOLDER "Konwertery Tolmar"
!define MUI_STARTMENUPAGE_REGISTRY_ROOT HKLM
!define MUI_STARTMENUPAGE_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_STARTMENUPAGE_REGISTRY_VALUENAME "StartMenuFolder"
!insertmacro MUI_PAGE_STARTMENU Application $StartMenuFolder
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\przewodnik.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Otwórz przewodnik użytkownika"
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Polish"

Function .onInit
  SetShellVarContext all
  SetRegView 64
  ; An installation from the MSI (its Start-menu component leaves this value) is the MSI's to
  ; replace or remove: two installers over one folder would each remove the other's files.
  ReadRegDWORD $0 HKLM "Software\Tolmar Converters" "StartMenu"
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONSTOP "Konwertery Tolmar są już zainstalowane z pakietu MSI. Usuń je najpierw (Ustawienia → Aplikacje) albo zaktualizuj nowszym pakietem MSI." /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}
  ; An older setup never replaces a newer installation (the MSI refuses the same).
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} "$0" "${VERSION}" $1
    ${If} $1 == 1
      MessageBox MB_OK|MB_ICONSTOP "Zainstalowana jest nowsza wersja konwerterów Tolmar ($0)." /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${EndIf}
  ReadRegStr $InstalledFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $InstalledFolder != ""
  ${AndIf} ${FileExists} "$InstalledFolder\Uninstall.exe"
    StrCpy $INSTDIR $InstalledFolder
  ${Else}
    StrCpy $InstalledFolder ""
  ${EndIf}
FunctionEnd

Function SkipFolderOnUpgrade
  ${If} $InstalledFolder != ""
    Abort
  ${EndIf}
FunctionEnd

Section "Programy i przewodnik" SectionPrograms
  SectionIn RO
  ; An installed version is removed first by its own uninstaller, run in place (_?=) so that
  ; this waits for it: files the new version no longer has do not stay behind.
  ${If} $InstalledFolder != ""
    ExecWait '"$InstalledFolder\Uninstall.exe" /S _?=$InstalledFolder'
    Delete "$InstalledFolder\Uninstall.exe"
  ${EndIf}

  !include "files.nsh"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  SetOutPath "$INSTDIR"
  !insertmacro MUI_STARTMENU_WRITE_BEGIN Application
    CreateDirectory "$SMPROGRAMS\$StartMenuFolder"
    !include "shortcuts.nsh"
  !insertmacro MUI_STARTMENU_WRITE_END

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Konwertery Tolmar"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tolmar-convert.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\przewodnik.html"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_SIZE}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

SectionGroup /e "Skróty na pulpicie" SectionDesktop
  !include "desktop.nsh"
SectionGroupEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPrograms} "Pięć programów konwersji, sprawdzanie plików (tolmar-check), tolmar-convert i przewodnik użytkownika."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionDesktop} "Skrót na pulpicie do wybranych programów."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; Only what this setup installed is removed: a file the user put into the folder keeps it.
Section "Uninstall"
  !insertmacro MUI_STARTMENU_GETFOLDER Application $StartMenuFolder
  !include "remove-shortcuts.nsh"
  RMDir "$SMPROGRAMS\$StartMenuFolder"
  !include "remove-desktop.nsh"
  !include "remove-files.nsh"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
