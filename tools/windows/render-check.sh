#!/usr/bin/env bash
# Checks orvik-render.exe under Wine (inside a running Wine session with a display): it renders a preset to the
# same bytes as the Linux renderer, and every preset in HQ to the same bytes as the Linux renderer's HQ renders
# (PUNCHFORGE with each of its curves and BLAZZER oversampled, and FX AMOUNT's delayed dry); it refuses a missing
# input, a truncated WAV and an unknown preset with the Linux messages and exit code, leaving the output file alone.
# Usage: tools/windows/render-check.sh <orvik-render.exe> <bundle folder> <input WAV> <Linux render of PRESET> <scratch folder>
#            <folder of the Linux renderer's --quality hq --all-presets renders>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

render_exe="$1" bundle="$2" input="$3" linux_render="$4" scratch="$5" linux_hq_renders="$6"
preset="${ORVIK_RENDER_CHECK_PRESET:-14: Burnt Chrome}"
failures=0
fail() { echo "orvik-render.exe check failed: $*"; failures=$((failures + 1)); }
windows_path() { "$wine" winepath -w "$1" 2> /dev/null; }

rm -rf "$scratch" && mkdir -p "$scratch"
render() { "$wine" "$render_exe" "$@" --plugin "$(windows_path "$bundle")" 2> "$scratch/stderr" | tr -d '\r'; }

render "$(windows_path "$input")" --block 512 -p "$preset" -o "$(windows_path "$scratch/windows.wav")" > /dev/null \
    || fail "rendering \"$preset\" exited with $?: $(tr -d '\r' < "$scratch/stderr")"
cmp -s "$scratch/windows.wav" "$linux_render" || fail "the render of \"$preset\" differs from the Linux renderer's"

# Every preset in HQ, in one run: the same files, each with the Linux renderer's bytes.
render "$(windows_path "$input")" --block 512 --quality hq --all-presets "$(windows_path "$scratch/hq")" > /dev/null \
    || fail "rendering every preset in HQ exited with $?: $(tr -d '\r' < "$scratch/stderr")"
shopt -s nullglob
references=("$linux_hq_renders"/*.wav)
renders=("$scratch/hq"/*.wav)
shopt -u nullglob
hq_presets=${#references[@]}
((hq_presets > 0)) || fail "no Linux HQ renders in $linux_hq_renders"
((${#renders[@]} == hq_presets)) || fail "orvik-render.exe wrote ${#renders[@]} HQ renders, the Linux renderer $hq_presets"
for reference in "${references[@]}"; do
    name="$(basename "$reference")"
    cmp -s "$scratch/hq/$name" "$reference" || fail "the HQ render \"$name\" differs from the Linux renderer's"
done
# Renders that ignored the setting would match too: HQ must not sound as Standard does.
! cmp -s "$scratch/hq/$(basename "$linux_render")" "$linux_render" || fail "\"$preset\" renders in HQ as in Standard"

# A WAV cut short inside its audio, so that it holds less than its header declares.
head -c "$(($(stat -c %s "$input") / 2))" "$input" > "$scratch/truncated.wav"
cases=("$scratch/missing.wav|input file not found"
       "$scratch/truncated.wav|input file holds less audio than its header declares"
       "$input|unknown preset: No Such Preset|-p|No Such Preset")
for case in "${cases[@]}"; do
    IFS='|' read -r case_input message option value <<< "$case"
    printf 'keep me' > "$scratch/existing.wav"
    extra=()
    [[ -n "$option" ]] && extra=("$option" "$value")
    set +e
    render "$(windows_path "$case_input")" "${extra[@]}" -o "$(windows_path "$scratch/existing.wav")" > /dev/null
    status=$?
    set -e
    error="$(tr -d '\r' < "$scratch/stderr")"
    [[ "$status" == 1 ]] || fail "$message: exit code $status instead of 1"
    [[ "$error" == "orvik-render: "*"$message"* && "$(wc -l <<< "$error")" == 1 ]] \
        || fail "$message: the error read \"$error\""
    [[ "$(cat "$scratch/existing.wav")" == "keep me" ]] || fail "$message: the output file was changed"
done

((failures == 0)) || exit 1
echo "orvik-render.exe: \"$preset\", and all $hq_presets presets in HQ, render as on Linux; a missing file, a truncated WAV" \
     "and an unknown preset are refused"
