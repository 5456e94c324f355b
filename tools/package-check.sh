#!/usr/bin/env bash
# CI check of the Debian package (as root): builds it with tools/package-deb.sh, runs lintian on it (any
# error fails, and so does a binary lintian finds unhardened), installs it with apt, renders the demo loop
# through the installed VST3 with orvik-render and checks that the build tree's VST3, the one the tests checked,
# renders the same samples, finds the sixteen VST3 preset files in /usr/share/vst3/presets as the tested build wrote them, finds
# the user guide in /usr/share/doc/kobu-orvik/guide as the tested build made it, with every picture its page shows, finds the installed LV2 with lv2ls, has qtractor's scanner load the installed CLAP
# (all with HOME at an empty folder, so nothing of the user's is used), removes it and checks that no file it installed is left. The package, and whatever apt installed with it,
# is removed again whatever happens. Step output goes to out/package-check.log; prints one summary line.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tested_vst3="${ORVIK_BUILD_DIR:-$root/build}/Orvik_artefacts/Release/VST3/KOBU Orvik.vst3"
name=kobu-orvik
lv2_uri="https://kobu.audio/plugins/orvik"
log="$root/out/package-check.log"
work=""
reason=""
summary=()
packages_before=""
packages_added=""
install_started=0

mkdir -p "$root/out"
: >"$log"

installed_packages()
{
    dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 ~ /^.i/ { print $2 }' | LC_ALL=C sort
}

# Installed, or in any state other than gone (half-installed, config files left).
is_present()
{
    local status
    status="$(dpkg-query -W -f='${db:Status-Abbrev}' "$name" 2>/dev/null)"
    [[ -n "$status" && "${status:1:1}" != n ]]
}

# What apt installed along with the package: everything installed now that was not before it.
packages_added_since_install()
{
    LC_ALL=C comm -13 <(printf '%s\n' "$packages_before") <(installed_packages) | grep -vxF "$name"
}

fail()
{
    reason="$*"
    exit 1
}

# Runs one step with its output in the log; on failure the end of that output goes to stderr.
step()
{
    local title="$1"
    shift
    echo "=== $title" >>"$log"
    local start
    start=$(wc -l <"$log")
    if "$@" >>"$log" 2>&1; then
        return 0
    fi
    tail -n +"$((start + 1))" "$log" | tail -n 40 >&2
    return 1
}

restore_machine()
{
    local ok=0
    echo "=== restore the machine" >>"$log"
    ((install_started)) && [[ -z "$packages_added" ]] && packages_added="$(packages_added_since_install)"
    if ((install_started)) && is_present; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y "$name" >>"$log" 2>&1 || ok=1
    fi
    # dpkg, unlike apt, refuses rather than also removing a package that has come to depend on one of these.
    if [[ -n "$packages_added" ]]; then
        # shellcheck disable=SC2086
        dpkg --purge $packages_added >>"$log" 2>&1 || ok=1
    fi
    [[ -n "$work" ]] && rm -rf "$work"
    return "$ok"
}

finish()
{
    local code=$?
    trap - EXIT
    if ! restore_machine; then
        code=1
        reason="${reason:-the package could not be removed again}${reason:+; removing it again failed too}"
    fi
    if ((code == 0)); then
        local joined
        joined="$(printf '%s; ' "${summary[@]}")"
        echo "package check: passed in ${SECONDS} s: ${joined%; }"
    else
        echo "package check: FAILED after ${SECONDS} s: ${reason:-stopped}; details in $log"
    fi
    exit "$code"
}

trap finish EXIT
trap 'reason="interrupted"; exit 1' INT TERM

[[ $(id -u) -eq 0 ]] || fail "must run as root (it installs and removes the package)"
is_present && fail "$name is installed already; remove it first so the check can leave the machine as it was"

step "tools needed by the check" bash "$root/tools/ensure-packages.sh" lintian lilv-utils qtractor ||
    fail "cannot install lintian, lilv-utils and qtractor"

deb="$(bash "$root/tools/package-deb.sh" --print-path)" || fail "cannot tell the package path"
step "build the package" bash "$root/tools/package-deb.sh" || fail "the package did not build"
[[ -s "$deb" ]] || fail "the build wrote no $deb"
summary+=("built $(basename "$deb") ($(($(stat -c %s "$deb") / 1024)) KiB)")

step "lintian" lintian --display-info --fail-on error "$deb" || fail "lintian reports errors"
lintian_output="$(sed -n '/^=== lintian$/,/^===/p' "$log")"
unhardened="$(grep -oE '^I: [^ ]+ hardening-[^ ]+ .*' <<<"$lintian_output" | head -n 1)" || true
[[ -z "$unhardened" ]] || fail "lintian finds a binary built without hardening: ${unhardened#I: }"
warnings=$(grep -c '^W: ' <<<"$lintian_output")
summary+=("lintian: no errors, $warnings warnings, no unhardened binary")

work="$(mktemp -d)"
mkdir "$work/home"
packages_before="$(installed_packages)"
install_started=1
step "install" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
installed=$?
packages_added="$(packages_added_since_install)"
((installed == 0)) || fail "apt-get could not install the package"
dpkg -L "$name" >"$work/files" || fail "dpkg -L $name failed"
summary+=("installed $(wc -l <"$work/files") paths")

step "render through the installed VST3" \
    env -C "$work" HOME="$work/home" /usr/bin/orvik-render -p "glass halo" -o "$work/x.wav" ||
    fail "orvik-render could not render through the installed plug-in"
[[ -s "$work/x.wav" && "$(head -c 4 "$work/x.wav")" == RIFF ]] || fail "orvik-render wrote no WAV file"
summary+=("rendered $(($(stat -c %s "$work/x.wav") / 1024)) KiB of WAV")

# The packaged plug-ins are built in a tree of their own, without the hosting code the tests need: they must
# render exactly what the tested build renders.
step "render through the tested build's VST3" \
    env -C "$work" HOME="$work/home" /usr/bin/orvik-render --plugin "$tested_vst3" -p "glass halo" -o "$work/tested.wav" ||
    fail "orvik-render could not render through $tested_vst3"
cmp -s "$work/x.wav" "$work/tested.wav" || fail "the installed VST3 renders other samples than the tested build's"
summary+=("the same samples as the tested build's VST3")

# The VST3 preset files, where hosts look for a plug-in's system-wide presets: the tested build's, byte for byte.
installed_presets="/usr/share/vst3/presets/KOBU Audio/KOBU Orvik"
tested_presets="${ORVIK_BUILD_DIR:-$root/build}/Orvik_artefacts/Release/VST3 Presets"
preset_count=$(find "$installed_presets" -maxdepth 1 -type f -name '*.vstpreset' 2>/dev/null | wc -l)
((preset_count == 16)) || fail "$installed_presets holds $preset_count VST3 preset files, not 16"
for preset in "Init Preset" "05 Glass Halo" "15 Afterimage"; do
    [[ -f "$installed_presets/$preset.vstpreset" ]] || fail "no $installed_presets/$preset.vstpreset"
done
diff -r "$installed_presets" "$tested_presets" >>"$log" 2>&1 ||
    fail "the installed VST3 preset files differ from the tested build's $tested_presets"
summary+=("16 VST3 preset files in $installed_presets, the tested build's")

# The user guide, where the editor looks for it: the tested build's page and pictures, and every picture the page
# shows among them.
installed_guide="/usr/share/doc/$name/guide"
[[ -s "$installed_guide/index.html" ]] || fail "no $installed_guide/index.html"
picture_count=$(find "$installed_guide/pictures" -maxdepth 1 -type f -name '*.png' 2>/dev/null | wc -l)
((picture_count > 0)) || fail "no pictures in $installed_guide/pictures"
diff -r "$installed_guide" "${ORVIK_BUILD_DIR:-$root/build}/guide" >>"$log" 2>&1 ||
    fail "the installed user guide differs from the tested build's"
shown=0
while IFS= read -r picture; do
    [[ -f "$installed_guide/$picture" ]] || fail "the installed guide shows $picture, which is not installed"
    shown=$((shown + 1))
done < <(grep -oE 'src="[^"]+"' "$installed_guide/index.html" | sed -E 's/^src="(.*)"$/\1/')
((shown > 0)) || fail "the installed guide's page shows no picture"
[[ -f "/usr/share/doc-base/$name.$name-guide" ]] || fail "the user guide is not registered with doc-base"
summary+=("the user guide in $installed_guide, the tested build's: index.html and $picture_count pictures, $(du -sk "$installed_guide" | cut -f1) KiB")

step "find the installed LV2" env HOME="$work/home" LV2_PATH=/usr/lib/lv2 lv2ls || fail "lv2ls failed"
grep -qxF "$lv2_uri" <(sed -n '/^=== find the installed LV2$/,/^===/p' "$log") ||
    fail "lv2ls does not list $lv2_uri from /usr/lib/lv2"
step "read the installed LV2's data" env HOME="$work/home" LV2_PATH=/usr/lib/lv2 lv2info "$lv2_uri" ||
    fail "lv2info cannot read $lv2_uri"
summary+=("lv2ls lists $lv2_uri")

# Debian's qtractor looks for CLAP modules in /usr/lib/clap among other folders; its scanner must load this one.
clap_module="/usr/lib/clap/KOBU Orvik.clap"
step "scan the installed CLAP" env HOME="$work/home" bash "$root/tools/clap-scan-check.sh" "$clap_module" ||
    fail "qtractor's scanner does not load $clap_module"
summary+=("qtractor's scanner loads $clap_module")

step "remove" env DEBIAN_FRONTEND=noninteractive apt-get remove -y "$name" || fail "apt-get could not remove the package"
is_present && fail "$name is still known to dpkg after apt-get remove"
[[ ! -e "$installed_guide" ]] || fail "$installed_guide is left after removal"

left=()
while IFS= read -r path; do
    [[ "$path" == /. || -z "$path" ]] && continue
    if [[ -d "$path" && ! -L "$path" ]]; then
        # A folder stays when another package owns it or something not from this package is in it.
        [[ -z "$(ls -A "$path")" ]] && ! dpkg-query -S "$path" >/dev/null 2>&1 && left+=("$path")
    elif [[ -e "$path" || -L "$path" ]]; then
        left+=("$path")
    fi
done <"$work/files"
if ((${#left[@]})); then
    printf 'left behind: %s\n' "${left[@]}" >>"$log"
    fail "${#left[@]} installed paths left after removal, first ${left[0]}"
fi
summary+=("removed without leftovers")
