#!/usr/bin/env bash
# Checks the Windows release under 64-bit Wine, in a fresh 64-bit prefix of its own: a silent installation, the
# installed VST3 loaded by the Windows test host, its factory presets in the all-users VST3 preset folder, the user
# guide and its Start-menu entry, the installed orvik-render.exe and Standalone, an installation over the first, the
# uninstaller (the user's presets and settings stay) and the portable zip archive. Every program it runs is 64-bit,
# the installer too. Prints one line per passed step.
# Usage: installer-check.sh <setup.exe> <zip> <host test exe> <input WAV> <Linux reference folder> <pictures folder> <artefact folder>
# The prefix is $ORVIK_INSTALLER_PREFIX or <artefact folder>/wine-prefix.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if (($# != 7)); then
    echo "usage: $0 <setup.exe> <zip> <host test exe> <input WAV> <Linux reference folder> <pictures folder> <artefact folder>" >&2
    exit 2
fi

fail() { echo "installer check failed: $*" >&2; exit 1; }
[[ -x "$wine" ]] || fail "no 64-bit Wine loader $wine (Debian's wine64)"

# Everything runs inside one virtual display: Wine started without one cannot create the windows JUCE needs.
if [[ -z "${ORVIK_INSTALLER_DISPLAY:-}" ]]; then
    for path in "$1" "$2" "$3" "$4"; do [[ -f "$path" ]] || fail "no file $path"; done
    for path in "$5" "$6"; do [[ -d "$path" ]] || fail "no folder $path"; done
    mkdir -p "$7"
    arguments=()
    for path in "$@"; do arguments+=("$(realpath "$path")"); done
    ORVIK_INSTALLER_DISPLAY=1 exec xvfb-run -a -s "-screen 0 2700x1400x24" bash "$0" "${arguments[@]}"
fi

setup="$1" zip="$2" host="$3" input="$4" references="$5" pictures="$6" artefacts="$7"
prefix="$(realpath -m "${ORVIK_INSTALLER_PREFIX:-$artefacts/wine-prefix}")"

# A scratch home keeps Wine's shell folders inside the prefix and away from the real user's; no menu entries
# on the Linux desktop for the shortcut.
HOME="$(mktemp -d /tmp/orvik-installer-home.XXXXXX)"
export HOME WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

stop_wine() { if [[ -d "$prefix" ]]; then WINEPREFIX="$prefix" wineserver -k 2> /dev/null || true; fi; }
trap 'stop_wine; rm -rf "$HOME"' EXIT

started=$SECONDS
passed() {
    echo "passed: $1 ($((SECONDS - started)) s)"
    started=$SECONDS
}

# Only a Wine prefix, or a folder that is not there yet, is ever removed.
stop_wine
if [[ -e "$prefix" ]]; then
    [[ -f "$prefix/system.reg" ]] || fail "$prefix exists and is not a Wine prefix; not removing it"
    rm -rf "$prefix"
fi
export WINEPREFIX="$prefix" WINEARCH=win64
"$wine" wineboot -i > /dev/null 2>&1 || fail "creating the 64-bit Wine prefix $prefix"
wineserver -w
passed "fresh 64-bit Wine prefix"

# "$wine" reg is the 64-bit reg.exe, which reads the 64-bit view by itself; /reg:64 says so, and /reg:32 looks into
# the 32-bit view, where the uninstall entry of a 64-bit program must not be (Apps & Features would list it twice).
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KOBU Orvik'
programs="$prefix/drive_c/Program Files/KOBU/Orvik"
bundle="$prefix/drive_c/Program Files/Common Files/VST3/KOBU Orvik.vst3"
clap="$prefix/drive_c/Program Files/Common Files/CLAP/KOBU Orvik.clap"
module_windows='C:\Program Files\Common Files\VST3\KOBU Orvik.vst3\Contents\x86_64-win\KOBU Orvik.vst3'
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KOBU Orvik.lnk"
# The editor opens the guide at the uninstall entry's InstallLocation + "\User Guide\index.html".
guide="$programs/User Guide"
guide_windows='C:\Program Files\KOBU\Orvik\User Guide\index.html'
guide_shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KOBU Orvik User Guide.lnk"
preset_root="$prefix/drive_c/ProgramData/VST3 Presets"
presets="$preset_root/KOBU Audio/KOBU Orvik"

install_silently() {
    local status=0
    timeout 120 "$wine" "$setup" /S > /dev/null 2>&1 || status=$?
    ((status == 0)) || fail "$1: the silent installation ended with code $status"
}

# Each file of a folder with its checksum, by path inside the folder.
folder_sums() { (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }

# The files in the 64-bit folders and the uninstall entry in the 64-bit registry view.
check_installed() {
    local file
    for file in "$bundle/Contents/x86_64-win/KOBU Orvik.vst3" "$clap" "$programs/KOBU Orvik.exe" "$programs/orvik-render.exe" \
                "$programs/ReadMe.txt" "$programs/License.txt" "$programs/Uninstall.exe" "$shortcut" \
                "$guide/index.html" "$guide_shortcut"; do
        [[ -f "$file" ]] || fail "$1: ${file#"$prefix/drive_c/"} is not installed"
    done
    # The guide's page with every picture it shows, and a Start-menu entry that opens that page (a shell link keeps
    # its target's path, in UTF-16 or in the ANSI code page).
    local picture shown=0
    while IFS= read -r picture; do
        [[ -f "$guide/$picture" ]] || fail "$1: the installed guide shows $picture, which is not installed"
        shown=$((shown + 1))
    done < <(grep -oE 'src="[^"]+"' "$guide/index.html" | sed -E 's/^src="(.*)"$/\1/')
    ((shown > 0)) || fail "$1: the installed guide's page shows no picture"
    tr -d '\0' < "$guide_shortcut" | grep -qaiF "$guide_windows" ||
        fail "$1: the shortcut \"KOBU Orvik User Guide\" does not open $guide_windows"
    # "Init Preset" and the fifteen factory presets, each a VST3 preset file (beside the one a user shared there
    # for the installation over the first, which is not the installer's).
    local preset count=0
    for preset in "$presets"/*.vstpreset; do
        [[ "$(basename "$preset")" == Shared.vstpreset ]] && continue
        [[ -f "$preset" && "$(head -c 4 "$preset")" == VST3 ]] || fail "$1: ${preset#"$prefix/drive_c/"} is not a VST3 preset"
        count=$((count + 1))
    done
    ((count == 16)) || fail "$1: $count VST3 preset files in C:\\ProgramData\\VST3 Presets\\KOBU Audio\\KOBU Orvik, not 16"
    for preset in "Init Preset" "05 Glass Halo" "15 Afterimage"; do
        [[ -f "$presets/$preset.vstpreset" ]] || fail "$1: no $preset.vstpreset among the VST3 presets"
    done
    local entry
    entry="$("$wine" reg query "$key" /reg:64 2> /dev/null | tr -d '\r')" || fail "$1: no uninstall entry $key"
    ! "$wine" reg query "$key" /reg:32 > /dev/null 2>&1 || fail "$1: an uninstall entry in the 32-bit registry view"
    value() { awk -v name="$1" '$1 == name && $2 ~ /^REG_/ { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print; exit }' <<< "$entry"; }
    [[ "$(value DisplayName)" == "KOBU Orvik" ]] || fail "$1: DisplayName is '$(value DisplayName)'"
    [[ "$(value DisplayVersion)" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$1: DisplayVersion is '$(value DisplayVersion)'"
    [[ "$(value Publisher)" == "KOBU Audio" ]] || fail "$1: Publisher is '$(value Publisher)'"
    [[ "$(value UninstallString)" == '"C:\Program Files\KOBU\Orvik\Uninstall.exe"' ]] ||
        fail "$1: UninstallString is '$(value UninstallString)'"
    [[ "$(value InstallLocation)\User Guide\index.html" == "$guide_windows" ]] ||
        fail "$1: InstallLocation is '$(value InstallLocation)', where the editor finds no guide"
    # At least the module's size, in KB.
    local size module_kb
    size="$(value EstimatedSize)"
    module_kb=$(($(stat -c %s "$bundle/Contents/x86_64-win/KOBU Orvik.vst3") / 1024))
    if [[ ! "$size" =~ ^0x[0-9a-fA-F]+$ ]] || ((size < module_kb)); then
        fail "$1: EstimatedSize is '$size', the module alone is $module_kb KB"
    fi
}

# A bundle copied by hand before, which no uninstaller knows of: the installer replaces it whole.
stale="$bundle/Contents/x86_64-win/Orvik-old.dll"
mkdir -p "$(dirname "$stale")" && touch "$stale"
install_silently "first installation"
check_installed "first installation"
[[ ! -e "$stale" ]] || fail "first installation: a stale file in a bundle copied by hand is left"
guide_sums="$(folder_sums "$guide")"
passed "silent installation"

# The plug-in keeps the user's presets and editor settings in %APPDATA%\KOBU Audio\ORVIK, and exports presets to
# the documents folder; none of them is the installer's.
profile="$("$wine" winepath -u "$("$wine" cmd /c 'echo %USERPROFILE%' | tr -d '\r')")"
# A preset saved for all the computer's users beside the factory presets is not the installer's either.
user_files=("$profile/AppData/Roaming/KOBU Audio/ORVIK/Presets/Mine.kobuorvik"
            "$profile/AppData/Roaming/KOBU Audio/ORVIK/Editor.settings"
            "$profile/Documents/KOBU Audio/ORVIK/Exported.kobuorvik"
            "$presets/Shared.vstpreset")
for file in "${user_files[@]}"; do mkdir -p "$(dirname "$file")"; done
printf '<?xml version="1.0" encoding="UTF-8"?>\n<ORVIK/>\n' > "${user_files[0]}"
# The editor's default zoom, so the host test's pictures are unchanged.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="zoomPercent" val="100"/>\n</PROPERTIES>\n' > "${user_files[1]}"
cp "${user_files[0]}" "${user_files[2]}"
cp "$presets/05 Glass Halo.vstpreset" "${user_files[3]}"
user_sums="$(sha256sum "${user_files[@]}")"
passed "user preset and settings placed"

mapfile -t arguments < <("$wine" winepath -w "$input" "$references" "$pictures" "$artefacts/windows" | tr -d '\r')
status=0
timeout 600 "$wine" "$host" "$module_windows" "${arguments[@]}" 'C:\Program Files\Common Files\CLAP\KOBU Orvik.clap' \
    > "$artefacts/host-test.log" 2>&1 || status=$?
if ((status != 0)) || ! grep -q "all checks passed" "$artefacts/host-test.log"; then
    tail -n 30 "$artefacts/host-test.log" >&2
    fail "the test host on the installed module ended with code $status (log: $artefacts/host-test.log)"
fi
passed "installed VST3 renders as on Linux, installed CLAP as the processor"

# orvik-render.exe finds the bundle by itself (the installed one, or the one beside it in the zip archive) and
# writes the Linux renderer's bytes.
render_preset="14: Burnt Chrome"
check_render() {
    local output="$artefacts/$3.wav" status=0
    rm -f "$output"
    # A Wine server that is closing down (a few seconds after its last program) can drop a program that connects in
    # that moment ("recvmsg: Connection reset by peer"; seen once in CI): let it finish, so the next starts afresh.
    timeout 120 wineserver -w || true
    timeout 120 "$wine" "$2" "$("$wine" winepath -w "$input")" -p "$render_preset" -o "$("$wine" winepath -w "$output")" \
        > /dev/null 2> "$artefacts/$3.log" || status=$?
    ((status == 0)) || fail "$1: orvik-render.exe ended with code $status: $(tr -d '\r' < "$artefacts/$3.log")"
    cmp -s "$output" "$references/${render_preset/:/}.wav" || fail "$1: the render of \"$render_preset\" differs from Linux"
}
check_render "installed renderer" 'C:\Program Files\KOBU\Orvik\orvik-render.exe' installed-render
passed "installed orvik-render.exe finds the installed plug-in and renders as on Linux"

# The installed Standalone opens its window although Wine here offers no audio device.
"$wine" 'C:\Program Files\KOBU\Orvik\KOBU Orvik.exe' > "$artefacts/standalone.log" 2>&1 &
standalone_job=$!
window=""
for ((tenth = 0; tenth < 300; tenth++)); do
    window="$(xdotool search --name '^KOBU Orvik$' 2> /dev/null | head -n 1)" || true
    [[ -z "$window" ]] || break
    sleep 0.1
done
[[ -n "$window" ]] || fail "installed Standalone: no window within 30 s (log: $artefacts/standalone.log)"
sleep 2
kill -0 "$standalone_job" 2> /dev/null || fail "installed Standalone: it ended after opening its window"
# Stopping Wine kills the Standalone; the shell's note of that killed job is left out of the report.
{ stop_wine; wait "$standalone_job"; } 2> /dev/null || true
passed "installed Standalone starts without an audio device"

# A file an older version left in the bundle goes; a file of the user's in the programs folder stays.
touch "$stale"
echo "mine" > "$programs/Notes.txt"
install_silently "installation over the first"
check_installed "installation over the first"
[[ ! -e "$stale" ]] || fail "installation over the first: a stale file in the bundle is left"
[[ -f "$programs/Notes.txt" ]] || fail "installation over the first: the user's file in the programs folder is gone"
[[ "$(folder_sums "$guide")" == "$guide_sums" ]] || fail "installation over the first: the user guide differs from the first's"
rm "$programs/Notes.txt"
passed "installation over the first"

# The uninstaller copies itself away and returns at once; the copy has finished when the Wine server is gone.
status=0
"$wine" 'C:\Program Files\KOBU\Orvik\Uninstall.exe' /S > /dev/null 2>&1 || status=$?
((status == 0)) || fail "uninstallation: the uninstaller ended with code $status"
timeout 120 wineserver -w || fail "uninstallation: the uninstaller did not finish within 120 s"
[[ ! -e "$guide" ]] || fail "uninstallation: left in the user guide's folder: $(find "$guide" -mindepth 1 -printf '%P  ')"
[[ ! -e "$prefix/drive_c/Program Files/KOBU" ]] || fail "uninstallation: left in C:\\Program Files\\KOBU: $(find "$prefix/drive_c/Program Files/KOBU" -mindepth 1 -printf '%P  ')"
[[ ! -e "$bundle" ]] || fail "uninstallation: the VST3 bundle is left"
[[ ! -e "$clap" ]] || fail "uninstallation: the CLAP module is left"
[[ ! -e "$shortcut" ]] || fail "uninstallation: the Start menu shortcut is left"
[[ ! -e "$guide_shortcut" ]] || fail "uninstallation: the user guide's Start menu shortcut is left"
! "$wine" reg query "$key" /reg:64 > /dev/null 2>&1 || fail "uninstallation: the uninstall entry is left"
sha256sum --quiet -c <<< "$user_sums" > /dev/null 2>&1 || fail "uninstallation: the user's presets or settings changed or went"
left_presets="$(find "$presets" -name '*.vstpreset' ! -name Shared.vstpreset -printf '%f  ' 2> /dev/null)"
[[ -z "$left_presets" ]] || fail "uninstallation: factory presets left: $left_presets"
[[ -f "$presets/Shared.vstpreset" ]] || fail "uninstallation: a preset shared among the users beside the factory presets went"
passed "silent uninstallation"

# The zip archive unpacked anywhere: the renderer takes the bundle beside it (none is installed now).
portable="$prefix/drive_c/users/Public/KOBU Orvik portable"
rm -rf "$portable" && mkdir -p "$portable"
unzip -q "$zip" -d "$portable" || fail "zip archive: it does not unpack"
for file in "KOBU Orvik.vst3/Contents/x86_64-win/KOBU Orvik.vst3" "KOBU Orvik.clap" "KOBU Orvik.exe" orvik-render.exe ReadMe.txt License.txt \
            "VST3 Presets/Init Preset.vstpreset" "VST3 Presets/05 Glass Halo.vstpreset" "User Guide/index.html"; do
    [[ -f "$portable/$file" ]] || fail "zip archive: no $file"
done
[[ "$(folder_sums "$portable/User Guide")" == "$guide_sums" ]] || fail "zip archive: its User Guide differs from the installed one"
check_render "zip archive" 'C:\users\Public\KOBU Orvik portable\orvik-render.exe' portable-render
passed "zip archive: its orvik-render.exe finds the bundle beside it and renders as on Linux"
