#!/usr/bin/env bash
# Cross-builds ORVIK for 64-bit Windows with MinGW-w64 on Debian 12: the VST3 bundle "KOBU Orvik.vst3", the CLAP
# module "KOBU Orvik.clap", the Standalone "KOBU Orvik.exe", orvik-render.exe and the Windows test host, or only
# the targets named.
# Everything lands in build-win/ (or $ORVIK_WINDOWS_BUILD_DIR); a second run reuses what is there.
# Usage: tools/windows/cross-build.sh [TARGET...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ORVIK_WINDOWS_BUILD_DIR:-$root/build-win}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
juce_dir=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
mkdir -p "$build"
targets=("$@")
((${#targets[@]})) || targets=(Orvik_VST3 Orvik_CLAP Orvik_Standalone orvik-render orvik-windows-host-test)

source "$root/tools/windows/common.sh"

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

log "cross-building ${targets[*]}"
cmake -S "$root" -B "$build/plugin" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DJUCE_DIR="$juce_dir" -DORVIK_WINDOWS_LIBRARIES_PREFIX="$prefix" \
    -DORVIK_TESTS=OFF -DORVIK_BENCHMARKS=OFF -DORVIK_TOOLS=ON > /dev/null
# JUCE marks the bundle's desktop.ini and folder as system files with Windows' attrib, which Linux lacks; the
# installer sets those attributes where the bundle is installed.
PATH="$root/tools/windows/stand-ins:$PATH" \
    quietly cross-build cmake --build "$build/plugin" --target "${targets[@]}" --parallel "$(nproc)"

