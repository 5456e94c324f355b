# Windows installer for KOBU Orvik: the VST3 bundle into the common VST3 folder, the CLAP module into the common
# CLAP folder, the Standalone application, the command-line renderer and the user guide into a programs folder, with
# an uninstaller registered in Apps & Features. The installer and its uninstaller are 64-bit programs, like everything
# they install, so 32-bit Windows refuses to start them by itself.
# makensis -V2 -DVERSION=<x.y.z> -DSTAGE=<stage folder> -DICON=<.ico> -DOUTFILE=<setup.exe> -DPRESET_DELETES=<.nsh>
#          -DGUIDE_DELETES=<.nsh> installer.nsi
# The stage folder holds "KOBU Orvik.vst3\", "VST3 Presets\" (the factory presets as .vstpreset files),
# "User Guide\" (index.html and pictures\*.png), "KOBU Orvik.clap", "KOBU Orvik.exe", "orvik-render.exe",
# "ReadMe.txt" and "License.txt". PRESET_DELETES and GUIDE_DELETES name include files for the uninstaller with one
# Delete line per file: "Delete "${PRESETS}\<name>.vstpreset"" and "Delete "${GUIDE}\pictures\<name>.png"".

# Any warning fails the build. One to know of: an output file named plainly "setup.exe" is warned about, since
# Windows applies compatibility shims to that name.
!pragma warning error all

!ifndef VERSION | STAGE | ICON | OUTFILE | PRESET_DELETES | GUIDE_DELETES
    !error "Define VERSION, STAGE, ICON, OUTFILE, PRESET_DELETES and GUIDE_DELETES with -D."
!endif

# Debian's nsis ships the 64-bit stubs and plug-ins; a 64-bit target is always Unicode.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "KOBU Orvik"
!define PUBLISHER "KOBU Audio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KOBU Orvik"
!define BUNDLE "$COMMONFILES64\VST3\KOBU Orvik.vst3"
!define CLAP_FOLDER "$COMMONFILES64\CLAP"
# The all-users VST3 preset folder (C:\ProgramData\VST3 Presets), where hosts' preset browsers look for a plug-in's
# presets by company and plug-in name.
!define PRESETS_ROOT "$COMMONPROGRAMDATA\VST3 Presets"
!define PRESETS "${PRESETS_ROOT}\KOBU Audio\KOBU Orvik"
!define SHORTCUT "$SMPROGRAMS\KOBU Orvik.lnk"
# The editor opens the guide at the registered InstallLocation + "\User Guide\index.html".
!define GUIDE "$INSTDIR\User Guide"
!define GUIDE_SHORTCUT "$SMPROGRAMS\KOBU Orvik User Guide.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
# The welcome and finish pages' picture, drawn by the artwork generator.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/../../resources/desktop/installer.bmp"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\ReadMe.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/License.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${U+00A9} 2026 ${PUBLISHER}"

Function .onInit
    # A 64-bit program's uninstall entry belongs in the 64-bit registry view. That is this installer's own view;
    # it is named all the same, as the 64-bit folders are.
    SetRegView 64
    # Without /D=, an upgrade goes where the previous version is.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        StrCpy $INSTDIR "$PROGRAMFILES64\KOBU\Orvik"
    ${EndIf}
FunctionEnd

# Runs first: removes the previous version with its own uninstaller, so no file of it is left behind, then
# lays down what every installation has.
Section "-Core"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        DetailPrint "Removing the installed version from $0"
        # _?= keeps the uninstaller in place, so ExecWait really waits for it; it cannot delete itself then.
        ExecWait '"$0\Uninstall.exe" /S _?=$0' $1
        ${If} $1 != 0
            DetailPrint "The previous uninstaller ended with code $1"
        ${EndIf}
        Delete "$0\Uninstall.exe"
        RMDir "$0"
        RMDir "$PROGRAMFILES64\KOBU"
    ${EndIf}
    # The bundle folder is wholly ours: whatever an older version, or a copy made by hand, left in it goes.
    RMDir /r "${BUNDLE}"

    SetOutPath "$INSTDIR"
    File "${STAGE}/ReadMe.txt"
    File "${STAGE}/License.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
SectionEnd

Section "VST3 plug-in" SectionVst3
    SetOutPath "${BUNDLE}"
    File /r "${STAGE}/KOBU Orvik.vst3/*"
    # Explorer shows the bundle's own icon only on a system folder with a system desktop.ini, as a Windows
    # build marks them; a cross-built bundle arrives without the attributes.
    ${If} ${FileExists} "${BUNDLE}\desktop.ini"
        SetFileAttributes "${BUNDLE}\desktop.ini" SYSTEM
        SetFileAttributes "${BUNDLE}" SYSTEM
    ${EndIf}
    # "Init Preset" and the factory presets, for the host's own preset browser.
    SetOutPath "${PRESETS}"
    File "${STAGE}/VST3 Presets/*.vstpreset"
SectionEnd

Section "CLAP plug-in" SectionClap
    SetOutPath "${CLAP_FOLDER}"
    File "${STAGE}/KOBU Orvik.clap"
SectionEnd

Section "Standalone application" SectionStandalone
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}/KOBU Orvik.exe"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\KOBU Orvik.exe"
SectionEnd

Section "Command-line renderer" SectionRenderer
    SetOutPath "$INSTDIR"
    File "${STAGE}/orvik-render.exe"
SectionEnd

# Always installed (shown read-only among the components): it describes every part, and each editor's "User Guide"
# item opens it.
Section "User guide" SectionGuide
    SectionIn RO
    SetShellVarContext all
    SetOutPath "${GUIDE}"
    File "${STAGE}/User Guide/index.html"
    SetOutPath "${GUIDE}\pictures"
    File "${STAGE}/User Guide/pictures/*.png"
    CreateShortcut "${GUIDE_SHORTCUT}" "${GUIDE}\index.html"
SectionEnd

# Runs last, so the size is that of what was installed: our files in the programs folder, the guide and the bundle.
Section "-Registration"
    ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
    ${GetSize} "${GUIDE}" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    StrCpy $3 0
    ${If} ${FileExists} "${BUNDLE}\*.*"
        ${GetSize} "${BUNDLE}" "/S=0K" $3 $1 $2
    ${EndIf}
    IntOp $0 $0 + $3
    ${If} ${FileExists} "${CLAP_FOLDER}\KOBU Orvik.clap"
        FileOpen $4 "${CLAP_FOLDER}\KOBU Orvik.clap" r
        FileSeek $4 0 END $3
        FileClose $4
        IntOp $3 $3 / 1024
        IntOp $0 $0 + $3
    ${EndIf}

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://kobu.audio"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionVst3} "The plug-in for VST3 hosts, in the common VST3 folder, and its factory presets for the host's preset browser."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionClap} "The plug-in for CLAP hosts, in the common CLAP folder."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionStandalone} "ORVIK as an application of its own, with a Start menu entry."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionRenderer} "orvik-render, which renders audio files through the plug-in from the command line."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionGuide} "The user guide, which the editor opens, with a Start menu entry."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

# Removes exactly what the installer put down. The programs folder itself goes only when empty, since it may be
# one the user chose and keeps other files in; so do the preset folders, where presets shared among the computer's
# users may lie beside the factory presets. Presets and settings in the user's profile are never touched.
Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    Delete "${SHORTCUT}"
    Delete "${GUIDE_SHORTCUT}"
    RMDir /r "${BUNDLE}"
    Delete "${CLAP_FOLDER}\KOBU Orvik.clap"
    RMDir "${CLAP_FOLDER}"
    !include "${PRESET_DELETES}"
    RMDir "${PRESETS}"
    RMDir "${PRESETS_ROOT}\KOBU Audio"
    RMDir "${PRESETS_ROOT}"
    Delete "${GUIDE}\index.html"
    !include "${GUIDE_DELETES}"
    RMDir "${GUIDE}\pictures"
    RMDir "${GUIDE}"
    Delete "$INSTDIR\KOBU Orvik.exe"
    Delete "$INSTDIR\orvik-render.exe"
    Delete "$INSTDIR\ReadMe.txt"
    Delete "$INSTDIR\License.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\KOBU"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
