#!/usr/bin/env bash
# Checks orvik-render.exe under Wine (inside a running Wine session with a display): it renders a preset to the
# same bytes as the Linux renderer, and it refuses a missing input, a truncated WAV and an unknown preset with
# the Linux messages and exit code, leaving the output file alone.
# Usage: tools/windows/render-check.sh <orvik-render.exe> <bundle folder> <input WAV> <Linux render of PRESET> <scratch folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

render_exe="$1" bundle="$2" input="$3" linux_render="$4" scratch="$5"
preset="${ORVIK_RENDER_CHECK_PRESET:-14: Burnt Chrome}"
failures=0
fail() { echo "orvik-render.exe check failed: $*"; failures=$((failures + 1)); }
windows_path() { "$wine" winepath -w "$1" 2> /dev/null; }

rm -rf "$scratch" && mkdir -p "$scratch"
render() { "$wine" "$render_exe" "$@" --plugin "$(windows_path "$bundle")" 2> "$scratch/stderr" | tr -d '\r'; }

render "$(windows_path "$input")" --block 512 -p "$preset" -o "$(windows_path "$scratch/windows.wav")" > /dev/null \
    || fail "rendering \"$preset\" exited with $?: $(tr -d '\r' < "$scratch/stderr")"
cmp -s "$scratch/windows.wav" "$linux_render" || fail "the render of \"$preset\" differs from the Linux renderer's"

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
echo "orvik-render.exe: \"$preset\" renders as on Linux; a missing file, a truncated WAV and an unknown preset are refused"
