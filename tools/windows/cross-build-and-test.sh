#!/usr/bin/env bash
# Cross-builds ORVIK for 64-bit Windows (tools/windows/cross-build.sh) and tests it under 64-bit Wine: a Windows test
# host loads the VST3 module as a DAW does and compares its audio with the Linux build's, loads the CLAP module as
# a CLAP host does and compares its audio with the processor's, and orvik-render.exe
# renders as on Linux, in Standard and in HQ, and refuses bad input as on Linux.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ORVIK_WINDOWS_BUILD_DIR:-$root/build-win}"

source "$root/tools/windows/common.sh"

bash "$root/tools/windows/cross-build.sh"

bundle="$build/plugin/Orvik_artefacts/Release/VST3/KOBU Orvik.vst3"
module="$bundle/Contents/x86_64-win/KOBU Orvik.vst3"
host="$build/plugin/tests/windows/orvik-windows-host-test.exe"

clap_module="$build/plugin/Orvik_artefacts/Release/CLAP/KOBU Orvik.clap"

# Each module exports its format's entry points, depends only on DLLs that every Windows installation ships (the
# C++ runtime, libgcc, winpthread and the image libraries are linked in statically) and is stripped.
system_dlls='^(advapi32|comdlg32|dxgi|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|wininet|winmm|ws2_32|wsock32|d2d1|dwrite|opengl32|setupapi|crypt32|uxtheme|dwmapi)\.dll$'
check_module() {
    local file="$1" entry dll objdump_text
    shift
    objdump_text="$(x86_64-w64-mingw32-objdump -p "$file")"
    for entry in "$@"; do
        grep -Eq "^\s+\[\s*[0-9]+\] $entry\$" <<< "$objdump_text" || { echo "$(basename "$file"): missing export $entry" >&2; exit 1; }
    done
    while read -r dll; do
        grep -Eiq "$system_dlls" <<< "$dll" || { echo "$(basename "$file") depends on $dll, which Windows does not ship" >&2; exit 1; }
    done < <(sed -n 's/^\s*DLL Name: //p' <<< "$objdump_text")
    if grep -q '\.debug' <<< "$(x86_64-w64-mingw32-objdump -h "$file")"; then
        echo "$(basename "$file") is not stripped" >&2
        exit 1
    fi
}
log "checking the modules' exports and imports"
check_module "$module" GetPluginFactory InitDll ExitDll
check_module "$clap_module" clap_entry

# Windows shows a file's version information in its properties and in installers' lists; the Standalone
# also carries the application icon for its window, taskbar button and Start-menu entry.
version="$(sed -nE 's/^project\([A-Za-z_]+ +VERSION +([0-9][0-9.]*).*/\1/p' "$root/CMakeLists.txt")"
standalone="$build/plugin/Orvik_artefacts/Release/Standalone/KOBU Orvik.exe"
for binary in "$module" "$clap_module" "$standalone" "$build/plugin/tools/render/orvik-render.exe"; do
    resources="$(x86_64-w64-mingw32-windres -i "$binary" -O rc)"
    grep -q "VALUE \"ProductVersion\", \"$version" <<< "$resources" \
        || { echo "$(basename "$binary") has no version information for $version" >&2; exit 1; }
done
# Read whole before searching: grep -q would stop reading at the first match, and the pipe would fail.
resources="$(x86_64-w64-mingw32-windres -i "$standalone" -O rc)"
grep -q RT_ICON <<< "$resources" || { echo "the Standalone has no icon" >&2; exit 1; }

# The reference: the Linux build renders every preset with orvik-render. Its input is a Linux-made
# file too (the built-in demo loop at the default settings), so both sides read the same bits. The renderer
# is the one of the Release tree the quick start builds (configured here the same way when it is missing).
linux_build="${ORVIK_BUILD_DIR:-$root/build}"
log "building the Linux reference renderer in $linux_build"
[[ -f "$linux_build/CMakeCache.txt" ]] || cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
quietly linux-build cmake --build "$linux_build" --target orvik-render --parallel "$(nproc)"
render="$linux_build/tools/render/orvik-render"
audio="$build/audio"
rm -rf "$audio" && mkdir -p "$audio"
"$render" --block 512 -o "$audio/input.wav" > /dev/null
"$render" "$audio/input.wav" --block 512 --all-presets "$audio/linux" > /dev/null
"$render" "$audio/input.wav" --block 512 --quality hq --all-presets "$audio/linux-hq" > /dev/null

log "testing under Wine"
# orvik-render.exe renders one preset, which the Linux renderer wrote among all of them, and all of them in HQ.
export ORVIK_ROOT="$root" ORVIK_RENDER_EXE="$build/plugin/tools/render/orvik-render.exe" ORVIK_BUNDLE="$bundle" \
       ORVIK_RENDER_CHECK_PRESET="14: Burnt Chrome" ORVIK_RENDER_CHECK_REFERENCE="$audio/linux/14 Burnt Chrome.wav" \
       ORVIK_RENDER_CHECK_HQ_REFERENCES="$audio/linux-hq"
export WINEPREFIX="$build/wine-prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2> /dev/null || true
# One virtual display for the whole session, and Wine started only inside it: a Wine desktop made
# without a display, or on one that has gone, cannot create the windows JUCE needs. The prefix must have
# settled (wineserver -w) before the host runs.
# The display is large enough for the editor at content scale 2 (2592 x 1296). Afterwards the host reports
# what JUCE sees of Windows' DPI setting (LogPixels) at 144 and 192 dpi: a measurement, not a check.
xvfb-run -a -s "-screen 0 2700x1400x24" bash -c '
    source "$ORVIK_ROOT/tools/windows/common.sh"
    "$wine" wineboot -i > /dev/null 2>&1
    wineserver -w
    arguments=()
    for path in "$@"; do arguments+=("$("$wine" winepath -w "$path" 2> /dev/null)"); done
    "$wine" "$0" "${arguments[@]}"
    status=$?
    wineserver -w
    for dpi in 144 192 96; do
        "$wine" reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
        wineserver -w
        [[ "$dpi" == 96 ]] && break
        echo "LogPixels $dpi: $("$wine" "$0" --report-display-scale "${arguments[0]}" | tr -d "\r" | tr "\n" " ")"
        wineserver -w
    done
    bash "$ORVIK_ROOT/tools/windows/render-check.sh" "$ORVIK_RENDER_EXE" "$ORVIK_BUNDLE" "$2" "$ORVIK_RENDER_CHECK_REFERENCE" \
        "$5/render-check" "$ORVIK_RENDER_CHECK_HQ_REFERENCES" || status=1
    wineserver -w
    exit $status' "$host" "$module" "$audio/input.wav" "$audio/linux" "$root/resources" "$audio/windows" "$clap_module"
log "Windows module: $bundle"
