#!/usr/bin/env bash
# Cross-builds "KOBU Orvik.vst3" for 64-bit Windows with MinGW-w64 on Debian 12 and tests it under Wine:
# a Windows test host loads the module as a DAW does and compares its audio with the Linux build's.
# Everything lands in build-win/ (or $ORVIK_WINDOWS_BUILD_DIR); a second run reuses what is there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ORVIK_WINDOWS_BUILD_DIR:-$root/build-win}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
juce_dir=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
mkdir -p "$build"

log() { printf '== %s (%ds)\n' "$*" "$SECONDS"; }

# Runs a build step with its output in a log file, shown only when the step fails.
quietly() {
    local name="$1"
    shift
    local status
    # Not behind || so that the step's own commands still stop at their first failure.
    set +e
    (set -e; "$@") > "$build/$name.log" 2>&1
    status=$?
    set -e
    if ((status != 0)); then
        tail -n 60 "$build/$name.log" >&2
        echo "failed: $name (log: $build/$name.log)" >&2
        return "$status"
    fi
}

packages=(build-essential cmake ninja-build pkg-config ccache dpkg-dev juce-modules-source libjack-jackd2-dev
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          libz-mingw-w64-dev wine wine64 xvfb xauth fonts-dejavu-core)
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    log "installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_DIR="$build/ccache" CCACHE_BASEDIR="$root"

# Debian's JUCE decodes pictures with the system libpng and libjpeg; Windows gets static builds of
# Debian's own sources of them. A private apt configuration fetches the sources without touching the
# machine's apt setup.
deps="$build/deps"
prefix="$deps/prefix"
build_image_libraries() {
    local apt_dir="$deps/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/src"
    # The archive is the one this machine's own apt configuration names for its release's main component.
    local release site
    release="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    site="$(apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
            awk -v release="$release" '$2 == release && $3 == "main" { print $1; exit }')"
    [[ -n "$site" ]] || { echo "the machine's apt sources name no archive for $release main" >&2; return 1; }
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $site $release main" > "$apt_dir/sources.list"
    local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
                       -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    apt-get "${apt_options[@]}" update -qq
    (cd "$deps/src" && rm -rf ./* && apt-get "${apt_options[@]}" source --download-only -qq libpng1.6 libjpeg-turbo \
        && for description in *.dsc; do dpkg-source -x "$description"; done)

    local cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")
    cmake -S "$deps"/src/libpng1.6-*/ -B "$deps/build-png" "${cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
    cmake --build "$deps/build-png"
    cmake --install "$deps/build-png"
    cmake -S "$deps"/src/libjpeg-turbo-*/ -B "$deps/build-jpeg" "${cross[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    cmake --build "$deps/build-jpeg"
    cmake --install "$deps/build-jpeg"

    # JUCE includes libjpeg with JPEG_INTERNALS, which needs jpegint.h, and names the `boolean` type
    # inside its own namespace; the Windows jconfig.h leaves that type out once windows.h has defined
    # it globally, so declare it unconditionally (the same unsigned char either way).
    cp "$deps"/src/libjpeg-turbo-*/jpegint.h "$prefix/include/"
    sed -i '/#ifndef __RPCNDR_H__/{N;N;s/#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
        "$prefix/include/jconfig.h"
    grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"
    touch "$prefix/.complete"
}
if [[ ! -f "$prefix/.complete" ]]; then
    log "building static libpng and libjpeg for Windows"
    rm -rf "$prefix" "$deps/build-png" "$deps/build-jpeg"
    quietly image-libraries build_image_libraries
fi

log "cross-building the plug-in and the Windows test host"
cmake -S "$root" -B "$build/plugin" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DJUCE_DIR="$juce_dir" -DORVIK_WINDOWS_LIBRARIES_PREFIX="$prefix" \
    -DORVIK_TESTS=OFF -DORVIK_BENCHMARKS=OFF -DORVIK_TOOLS=OFF > /dev/null
quietly cross-build cmake --build "$build/plugin" --target Orvik_VST3 orvik-windows-host-test --parallel "$(nproc)"

bundle="$build/plugin/Orvik_artefacts/Release/VST3/KOBU Orvik.vst3"
module="$bundle/Contents/x86_64-win/KOBU Orvik.vst3"
host="$build/plugin/tests/windows/orvik-windows-host-test.exe"

log "checking the module's exports and imports"
objdump_text="$(x86_64-w64-mingw32-objdump -p "$module")"
for entry in GetPluginFactory InitDll ExitDll; do
    grep -Eq "^\s+\[\s*[0-9]+\] $entry\$" <<< "$objdump_text" || { echo "missing export $entry" >&2; exit 1; }
done
# Only DLLs that every Windows installation ships: the C++ runtime, libgcc, winpthread and the image
# libraries are linked in statically.
system_dlls='^(advapi32|comdlg32|dxgi|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|wininet|winmm|ws2_32|wsock32|d2d1|dwrite|opengl32|setupapi|crypt32|uxtheme|dwmapi)\.dll$'
while read -r dll; do
    grep -Eiq "$system_dlls" <<< "$dll" || { echo "the module depends on $dll, which Windows does not ship" >&2; exit 1; }
done < <(sed -n 's/^\s*DLL Name: //p' <<< "$objdump_text")
x86_64-w64-mingw32-objdump -h "$module" | grep -q '\.debug' && { echo "the release module is not stripped" >&2; exit 1; }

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

log "testing under Wine"
export WINEPREFIX="$build/wine-prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k 2> /dev/null || true
# One virtual display for the whole session, and Wine started only inside it: a Wine desktop made
# without a display, or on one that has gone, cannot create the windows JUCE needs. The prefix must have
# settled (wineserver -w) before the host runs.
# The display is large enough for the editor at content scale 2 (2592 x 1296). Afterwards the host reports
# what JUCE sees of Windows' DPI setting (LogPixels) at 144 and 192 dpi: a measurement, not a check.
xvfb-run -a -s "-screen 0 2700x1400x24" bash -c '
    wineboot -i > /dev/null 2>&1
    wineserver -w
    arguments=()
    for path in "$@"; do arguments+=("$(winepath -w "$path" 2> /dev/null)"); done
    wine "$0" "${arguments[@]}"
    status=$?
    wineserver -w
    for dpi in 144 192 96; do
        wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
        wineserver -w
        [[ "$dpi" == 96 ]] && break
        echo "LogPixels $dpi: $(wine "$0" --report-display-scale "${arguments[0]}" | tr -d "\r" | tr "\n" " ")"
        wineserver -w
    done
    exit $status' "$host" "$module" "$audio/input.wav" "$audio/linux" "$root/resources" "$audio/windows"
log "Windows module: $bundle"
