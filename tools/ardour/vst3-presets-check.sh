#!/usr/bin/env bash
# A VST3 host's own preset browser: Ardour 7 (Debian's ardour) lists "Init Preset" and the fifteen factory presets
# from the VST3 preset files in ~/.vst3/presets/KOBU Audio/KOBU Orvik, labelled by their file names: it finds them by
# the plug-in's company and name, which is what this checks (it lists a file without reading it). That the files
# set what the preset menu sets is tested through JUCE's VST3 hosting (Vst3PresetFiles.*). Runs in a private HOME,
# without a display or an audio device, in a few seconds.
# Usage: tools/ardour/vst3-presets-check.sh "KOBU Orvik.vst3" "VST3 Presets folder"
# Prints "PASS ..." (exit 0) or "FAIL <reason>" (exit 1).
set -uo pipefail

bundle="${1%/}"
presets="${2%/}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "FAIL $*"; exit 1; }
[[ -d "$bundle" && -d "$presets" ]] || { echo "usage: $0 BUNDLE.vst3 PRESETS_FOLDER" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/orvik-ardour-presets.XXXXXX")" || fail "mktemp failed"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_DATA_HOME="$work/home/.local/share"
unset VST3_PATH
folder="$HOME/.vst3/presets/KOBU Audio/KOBU Orvik"
mkdir -p "$folder" && cp -a "$bundle" "$HOME/.vst3/" && cp "$presets/"*.vstpreset "$folder/" || fail "cannot set up $HOME"

LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 10 300 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/$(basename "$bundle")" \
    > "$work/scan.log" 2>&1 || fail "Ardour's VST3 scanner failed: $(tail -n 3 "$work/scan.log")"

# Ardour labels a preset file by its name without the extension.
labels=()
for file in "$folder/"*.vstpreset; do labels+=("$(basename "$file" .vstpreset)"); done
((${#labels[@]} == 16)) || fail "expected 16 preset files in $presets, found ${#labels[@]}"

timeout -k 10 300 ardour7-lua "$here/vst3-presets-check.lua" "$work/session" "${labels[@]}" < /dev/null > "$work/lua.log" 2>&1
result="$(grep -a -m1 '^RESULT ' "$work/lua.log")"
[[ "$result" == "RESULT DONE" ]] || fail "${result#RESULT FAIL }$( [[ -z "$result" ]] && tail -n 5 "$work/lua.log")"

listed="$(grep -a -c '^PRESET ' "$work/lua.log")"
missing="$(grep -a '^MISSING ' "$work/lua.log" | cut -d' ' -f2- | paste -sd, -)"
[[ -z "$missing" && "$listed" == 16 ]] || fail "Ardour's preset list lacks: $missing"

echo "PASS Ardour $(ardour7-lua -V 2>/dev/null | sed -n 's/^ardour-lua version //p' | head -n1) lists the 16 VST3 preset files in its preset list of KOBU Orvik"
