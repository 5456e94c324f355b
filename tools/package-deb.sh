#!/usr/bin/env bash
# Builds the Debian package out/kobu-orvik_<version>_amd64.deb, building only the targets it ships: the VST3
# and LV2 bundles into /usr/lib/vst3 and /usr/lib/lv2, the VST3 preset files into /usr/share/vst3/presets, and the Standalone as /usr/bin/kobu-orvik (with its menu
# entry and icon), from a Release tree without JUCE's plug-in hosting (build-package/, or
# $ORVIK_PACKAGE_BUILD_DIR); and orvik-render, which hosts the VST3, and the user guide (index.html and its
# pictures, registered with doc-base) into /usr/share/doc/kobu-orvik/guide, from the Release tree the tests use
# (build/, or $ORVIK_BUILD_DIR). The version is the project() VERSION of CMakeLists.txt. Prints the package's path last.
#   tools/package-deb.sh                build the package
#   tools/package-deb.sh --print-path   only print the path the package is written to
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_BUILD_DIR:-$root/build}"
plugin_build="${ORVIK_PACKAGE_BUILD_DIR:-$root/build-package}"
packaging="$root/packaging"
name=kobu-orvik
architecture=amd64

version="$(sed -nE 's/^project\([A-Za-z_]+ +VERSION +([0-9][0-9.]*).*/\1/p' "$root/CMakeLists.txt")"
[[ -n "$version" ]] || { echo "package-deb: no project() VERSION in CMakeLists.txt" >&2; exit 1; }
deb="$root/out/${name}_${version}_${architecture}.deb"

if [[ "${1:-}" == "--print-path" ]]; then
    echo "$deb"
    exit 0
fi

bash "$root/tools/ensure-packages.sh" build-essential cmake ninja-build pkg-config ccache juce-modules-source \
    libjack-jackd2-dev libgtest-dev libbenchmark-dev fonts-dejavu-core dpkg-dev binutils python3-matplotlib

changelog_version="$(dpkg-parsechangelog -l "$packaging/changelog" -S Version)"
if [[ "$changelog_version" != "$version" ]]; then
    echo "package-deb: packaging/changelog starts at $changelog_version, CMakeLists.txt says $version; add an entry" >&2
    exit 1
fi

# The sources compiled into the binaries, by source package, as Debian policy asks for them.
built_using="$(dpkg-query -W -f='${source:Package} (= ${source:Version})' juce-modules-source)"

export CCACHE_BASEDIR="$root"
# The plug-ins hosts load carry no hosting code of their own. JUCE takes the folders it copies the built plug-ins
# into from HOME when the tree is configured: a private one keeps this build out of the user's ~/.vst3 and ~/.lv2.
mkdir -p "$plugin_build/home"
HOME="$plugin_build/home" cmake -S "$root" -B "$plugin_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVIK_PLUGIN_HOSTING=OFF -DORVIK_TESTS=OFF -DORVIK_BENCHMARKS=OFF -DORVIK_GUIDE=OFF >/dev/null
cmake --build "$plugin_build" --target Orvik_VST3 orvik-vst3-presets Orvik_LV2 Orvik_CLAP Orvik_Standalone
# orvik-render is a host by design: it renders through the installed VST3 as a DAW would.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The guide is made in the tree the tests run on; they check its tables, pictures, links and HTML there.
cmake --build "$build" --target orvik-render orvik-guide
guide="$build/guide"
[[ -f "$guide/index.html" ]] || { echo "package-deb: the build wrote no $guide/index.html" >&2; exit 1; }
unexpected="$(find "$guide" -mindepth 1 ! -path "$guide/index.html" ! -path "$guide/pictures" \
                   ! -path "$guide/pictures/*.png" -printf '%P ')"
[[ -z "$unexpected" ]] || { echo "package-deb: $guide holds more than index.html and pictures: $unexpected" >&2; exit 1; }

artefacts="$plugin_build/Orvik_artefacts/Release"
stage="$root/out/deb-root"
doc="$stage/usr/share/doc/$name"

umask 022
rm -rf "$stage"
vst3_presets="$stage/usr/share/vst3/presets/KOBU Audio/KOBU Orvik"
mkdir -p "$stage/DEBIAN" "$stage/usr/bin" "$stage/usr/lib/vst3" "$stage/usr/lib/lv2" "$stage/usr/lib/clap" "$doc" \
         "$stage/usr/share/applications" "$stage/usr/share/icons/hicolor/256x256/apps" "$stage/usr/share/man/man1" \
         "$vst3_presets" "$stage/usr/share/doc-base"

cp -R "$artefacts/VST3/KOBU Orvik.vst3" "$stage/usr/lib/vst3/"
cp -R "$artefacts/LV2/KOBU Orvik.lv2" "$stage/usr/lib/lv2/"
cp "$artefacts/CLAP/KOBU Orvik.clap" "$stage/usr/lib/clap/"
# "Init Preset" and the factory presets as VST3 preset files, in the system-wide VST3 preset folder.
cp "$artefacts/VST3 Presets/"*.vstpreset "$vst3_presets/"
cp "$artefacts/Standalone/KOBU Orvik" "$stage/usr/bin/kobu-orvik"
cp "$build/tools/render/orvik-render" "$stage/usr/bin/orvik-render"
cp "$packaging/kobu-orvik.desktop" "$stage/usr/share/applications/"
cp "$root/resources/desktop/kobu-orvik.png" "$stage/usr/share/icons/hicolor/256x256/apps/"
cp "$packaging/copyright" "$doc/"
gzip -9n <"$packaging/changelog" >"$doc/changelog.gz"
# The user guide stays uncompressed, so a browser opens it and its pictures as they are.
cp -R "$guide" "$doc/guide"
cp "$packaging/kobu-orvik.doc-base" "$stage/usr/share/doc-base/$name.$name-guide"
for page in kobu-orvik.1 orvik-render.1; do
    gzip -9n <"$packaging/$page" >"$stage/usr/share/man/man1/$page.gz"
done

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/"*

# The plug-ins are shared objects loaded by hosts; the build leaves their symbols and build notes in.
binaries=("$stage/usr/bin/kobu-orvik" "$stage/usr/bin/orvik-render" "$stage/usr/lib/clap/KOBU Orvik.clap")
while IFS= read -r -d '' module; do binaries+=("$module"); done \
    < <(find "$stage/usr/lib/vst3" "$stage/usr/lib/lv2" -type f -name '*.so' -print0)
((${#binaries[@]} == 5)) || { echo "package-deb: expected one .so in each plug-in bundle" >&2; exit 1; }
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${binaries[@]}"

# dpkg-shlibdeps reads the package's name from a debian/control, which this package has none of.
shlibs_dir="$(mktemp -d)"
trap 'rm -rf "$shlibs_dir"' EXIT
mkdir "$shlibs_dir/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: %s\n' "$name" "$name" "$architecture" >"$shlibs_dir/debian/control"
depends="$(cd "$shlibs_dir" && dpkg-shlibdeps -O "${binaries[@]}" | sed -n 's/^shlibs:Depends=//p')"
[[ -n "$depends" ]] || { echo "package-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

# JUCE opens the X11 client libraries at run time, so no linker records them; without them the editor and the
# Standalone's window cannot open. It finds its fonts at run time too: without one, JUCE's own texts (the window
# title, "Options", the mute banner) are blank.
for library in libx11-6 libxext6 fonts-dejavu-core; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || depends+=", $library"
done

# As dpkg-gencontrol counts it: each file's size rounded up to KiB, and 1 for every other entry.
installed_size="$(find "$stage" -mindepth 1 -path "$stage/DEBIAN" -prune -o \
                      \( -type f -printf '%s\n' \) -o \( -printf '1024\n' \) |
                  awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')"

control="$(<"$packaging/control")"
control="${control//@VERSION@/$version}"
control="${control//@DEPENDS@/$depends}"
control="${control//@INSTALLED_SIZE@/$installed_size}"
control="${control//@BUILT_USING@/$built_using}"
printf '%s\n' "$control" >"$stage/DEBIAN/control"

(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) \
    >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

# Same inputs, same package: every timestamp is the changelog entry's.
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$packaging/changelog" -S Timestamp)"
export SOURCE_DATE_EPOCH
find "$stage" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

dpkg-deb --root-owner-group --build "$stage" "$deb" >/dev/null
rm -rf "$stage"
echo "$deb"
