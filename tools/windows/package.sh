#!/usr/bin/env bash
# Makes the Windows release from the cross build (tools/windows/cross-build.sh, run here for what is missing):
#   out/KOBU-Orvik-<version>-win64-setup.exe   the installer, a 64-bit program (tools/windows/installer.nsi, built with makensis)
#   out/KOBU-Orvik-<version>-win64.zip         the portable archive
# Both hold the VST3 bundle, "KOBU Orvik.clap", "KOBU Orvik.exe", orvik-render.exe, ReadMe.txt and License.txt, the
# VST3 preset files in "VST3 Presets" and the user guide in "User Guide" (both made by the Linux build: the same
# bytes). The version is the project() VERSION of CMakeLists.txt, as for the Debian package. Prints the two paths last.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${ORVIK_WINDOWS_BUILD_DIR:-$root/build-win}"
source "$root/tools/windows/common.sh"

version="$(sed -nE 's/^project\([A-Za-z_]+ +VERSION +([0-9][0-9.]*).*/\1/p' "$root/CMakeLists.txt")"
[[ -n "$version" ]] || { echo "package: no project() VERSION in CMakeLists.txt" >&2; exit 1; }

bash "$root/tools/ensure-packages.sh" nsis zip python3-matplotlib
bash "$root/tools/windows/cross-build.sh" Orvik_VST3 Orvik_CLAP Orvik_Standalone orvik-render

# The VST3 preset files and the user guide are made from the processor and the editor on the build machine, in the
# Linux Release tree the tests use.
linux_build="${ORVIK_BUILD_DIR:-$root/build}"
log "writing the VST3 preset files and the user guide in $linux_build"
[[ -f "$linux_build/CMakeCache.txt" ]] || cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
mkdir -p "$build"
quietly linux-vst3-presets cmake --build "$linux_build" --target orvik-vst3-presets
quietly linux-guide cmake --build "$linux_build" --target orvik-guide
presets="$linux_build/Orvik_artefacts/Release/VST3 Presets"
guide="$linux_build/guide"

artefacts="$build/plugin/Orvik_artefacts/Release"
icon="$build/plugin/Orvik_artefacts/JuceLibraryCode/icon.ico"
stage="$build/package/stage"
rm -rf "$build/package" && mkdir -p "$stage"

log "staging the release files"
cp -r "$artefacts/VST3/KOBU Orvik.vst3" "$stage/"
mkdir "$stage/VST3 Presets"
cp "$presets/"*.vstpreset "$stage/VST3 Presets/"
# The uninstaller removes exactly these files from the preset folder.
preset_deletes="$build/package/preset-deletes.nsh"
for preset in "$stage/VST3 Presets/"*.vstpreset; do
    printf 'Delete "${PRESETS}\\%s"\n' "$(basename "$preset")"
done > "$preset_deletes"
cp "$artefacts/CLAP/KOBU Orvik.clap" "$artefacts/Standalone/KOBU Orvik.exe" "$build/plugin/tools/render/orvik-render.exe" "$stage/"

# The guide's page and its pictures, nothing else; the uninstaller removes exactly these files.
unexpected="$(find "$guide" -mindepth 1 ! -path "$guide/index.html" ! -path "$guide/pictures" \
                   ! -path "$guide/pictures/*.png" -printf '%P ')"
[[ -f "$guide/index.html" && -z "$unexpected" ]] ||
    { echo "package: $guide is not index.html and pictures/*.png alone: ${unexpected:-no index.html}" >&2; exit 1; }
mkdir -p "$stage/User Guide/pictures"
cp "$guide/index.html" "$stage/User Guide/"
cp "$guide/pictures/"*.png "$stage/User Guide/pictures/"
guide_deletes="$build/package/guide-deletes.nsh"
for picture in "$stage/User Guide/pictures/"*.png; do
    printf 'Delete "${GUIDE}\\pictures\\%s"\n' "$(basename "$picture")"
done > "$guide_deletes"

# Windows text: CRLF line ends.
windows_text() { sed 's/\r*$/\r/'; }
sed "s/@VERSION@/$version/g" "$root/packaging/windows/ReadMe.txt" | windows_text > "$stage/ReadMe.txt"

# The licence: ORVIK's own notice (as in the Debian package), then the notices of what only the Windows build
# links in statically (the image libraries built from Debian's sources, zlib and the MinGW-w64 and GCC runtimes),
# each as Debian ships it, then the GPL's full text, which Debian keeps in common-licenses.
notices=("libpng|$(echo "$build"/deps/src/libpng1.6-*/debian/copyright)"
         "libjpeg-turbo|$(echo "$build"/deps/src/libjpeg-turbo-*/debian/copyright)"
         "zlib|/usr/share/doc/libz-mingw-w64-dev/copyright"
         "MinGW-w64 runtime|/usr/share/doc/mingw-w64-x86-64-dev/copyright"
         "GCC runtime libraries (libgcc, libstdc++, with the GCC Runtime Library Exception)|/usr/share/doc/gcc-mingw-w64-base/copyright")
{
    echo "KOBU Orvik $version for Windows: licence"
    echo
    echo "KOBU Orvik is free software: you can redistribute it and/or modify it under the terms of the GNU General"
    echo "Public License as published by the Free Software Foundation, version 3 or later. Its full text ends this file."
    echo
    echo "==== KOBU Orvik and the JUCE framework"
    echo
    cat "$root/packaging/copyright"
    for notice in "${notices[@]}"; do
        file="${notice#*|}"
        [[ -f "$file" ]] || { echo "package: the notice file $file is missing" >&2; exit 1; }
        echo
        echo "==== Linked into the Windows programs and plug-in: ${notice%%|*}"
        echo
        cat "$file"
    done
    echo
    echo "==== GNU General Public License, version 3"
    echo
    cat /usr/share/common-licenses/GPL-3
} | windows_text > "$stage/License.txt"

mkdir -p "$root/out"
setup="$root/out/KOBU-Orvik-$version-win64-setup.exe"
zip_file="$root/out/KOBU-Orvik-$version-win64.zip"

log "building the installer"
rm -f "$setup"
quietly installer makensis -V2 -WX -DVERSION="$version" -DSTAGE="$stage" -DICON="$icon" \
    -DOUTFILE="$setup" -DPRESET_DELETES="$preset_deletes" -DGUIDE_DELETES="$guide_deletes" "$root/tools/windows/installer.nsi"

log "building the zip archive"
rm -f "$zip_file"
# Its files lie at the top, as the installer's; Windows' "Extract All" puts them into a folder of the archive's name.
(cd "$stage" && zip -q -r -X "$zip_file" .)

echo "$setup"
echo "$zip_file"
