; The Windows installer of Vennora: vennora.scr into the 64-bit system folder (where the Screen
; Saver Settings list it), an entry in "Apps & features", and on request Vennora as the current
; screen saver. A 64-bit installer, so $SYSDIR is C:\Windows\System32 itself, not the folder a
; 32-bit program is redirected to, and the registry is the 64-bit view.
;   makensis -DVERSION=1.2.3 -DSTAGE=<folder of the shipped files> -DOUTFILE=<installer> this.nsi
; Silent: setup.exe /S [/CURRENTSAVER] [/D=<folder of the uninstaller>]; the uninstaller /S.

Unicode true
Target amd64-unicode
SetCompressor /SOLID zlib
RequestExecutionLevel admin
ManifestSupportedOS all

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vennora"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATEINIFILE_SENDCHANGE 3

Name "Vennora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vennora"
BrandingText "Vennora ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "Vennora"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "Vennora screen saver setup"
VIAddVersionKey CompanyName "The Vennora authors"
VIAddVersionKey LegalCopyright "The Vennora authors, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The installed files keep the times stored with them: the release's, not the build's.
Section "Vennora screen saver" SecSaver
    SectionIn RO
    SetOverwrite on
    Call RemoveOtherInstallFolder
    SetOutPath "$SYSDIR"
    File "${STAGE}\vennora.scr"
    SetOutPath "$INSTDIR"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    File "${STAGE}\THIRD-PARTY-NOTICES.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; One entry under a fixed name: an upgrade rewrites it.
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "Vennora"
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "The Vennora authors"
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$SYSDIR\vennora.scr,0"
    WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
    SectionGetSize ${SecSaver} $0
    WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Vennora the current screen saver" SecCurrent
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\vennora.scr"
    ; Turns the saver on and tells the running system at once, as the Screen Saver Settings do.
    System::Call "user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, \
        i ${SPIF_UPDATEINIFILE_SENDCHANGE})"
SectionEnd

; An upgrade installs where the installed version is, unless /D named another folder.
Function .onInit
    SetRegView 64
    ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $INSTDIR == "$PROGRAMFILES64\Vennora"
        StrCpy $INSTDIR $0
    ${EndIf}
    ; Interactively the option is on, as its check box shows; silently only when asked for.
    ${If} ${Silent}
        ${GetParameters} $1
        ClearErrors
        ${GetOptions} $1 "/CURRENTSAVER" $2
        ${If} ${Errors}
            SectionSetFlags ${SecCurrent} 0
        ${Else}
            SectionSetFlags ${SecCurrent} ${SF_SELECTED}
        ${EndIf}
    ${EndIf}
FunctionEnd

; An installed version in another folder leaves nothing there once this one is in place.
Function RemoveOtherInstallFolder
    ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        Delete "$0\uninstall.exe"
        Delete "$0\README.txt"
        Delete "$0\LICENSE.txt"
        Delete "$0\THIRD-PARTY-NOTICES.txt"
        RMDir "$0"
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

; The full long path of a file name, or the name as it is when the file does not exist.
; In: $0; out: $0.
Function un.LongPath
    ExpandEnvStrings $0 $0
    System::Call "kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2"
    ${If} $2 > 0
        StrCpy $0 $1
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ; The current saver is cleared only where it is ours; the user's settings under
    ; HKCU\Software\Dorivir_Vennora stay.
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} $0 != ""
        Call un.LongPath
        StrCpy $3 $0
        StrCpy $0 "$SYSDIR\vennora.scr"
        Call un.LongPath
        ${If} $3 == $0 ; case-insensitive, as file names are
            DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${EndIf}
    ${EndIf}
    Delete "$SYSDIR\vennora.scr"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
