#!/usr/bin/env bash
# Checks a built CLAP module from outside our own code: Debian's qtractor scans it as it scans plug-ins for its
# users, and the line it prints must show ORVIK as a host sees it.
# Usage: tools/clap-scan-check.sh <path to "KOBU Orvik.clap">
#
# qtractor's scanner reads lines "CLAP:<absolute path>" on its standard input and prints, for each plug-in it
# loads, "CLAP|name|audio ins:outs|note ins:outs|param ins:outs|flags|path|index|hash" (GUI in the flags for an
# X11 editor, EXT for state save and load); for a module it cannot load it prints nothing. It needs no display.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 <path to KOBU Orvik.clap>" >&2
    exit 2
fi
module="$(realpath "$1")"
if [[ ! -f "$module" ]]; then
    echo "clap-scan-check: no file at $1" >&2
    exit 1
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
[[ -x "$scanner" ]] || bash "$here/ensure-packages.sh" qtractor

line="$(echo "CLAP:$module" | timeout 120 "$scanner" | grep '^CLAP|' | head -n 1 || true)"
if [[ -z "$line" ]]; then
    echo "clap-scan-check: qtractor's scanner could not load $module" >&2
    exit 1
fi
echo "$line"

IFS='|' read -r _ name audio notes params flags _ <<< "$line"
failures=0
fail() {
    echo "clap-scan-check: $1" >&2
    failures=$((failures + 1))
}
[[ "$name" == "KOBU Orvik" ]] || fail "the name is \"$name\", not \"KOBU Orvik\""
[[ "$audio" == "2:2" ]] || fail "the audio channels are $audio, not a stereo input and a stereo output (2:2)"
[[ "$notes" == "0:0" ]] || fail "the note ports are $notes, not none (0:0)"
parameterInputs="${params%%:*}"
[[ "$parameterInputs" == "48" || "$parameterInputs" == "49" ]] \
    || fail "the plug-in has $parameterInputs parameters, not the 48 and the host bypass"
[[ ",$flags," == *",GUI,"* ]] || fail "no X11 editor (GUI) in the flags \"$flags\""
[[ ",$flags," == *",EXT,"* ]] || fail "no state save and load (EXT) in the flags \"$flags\""

if ((failures > 0)); then
    exit 1
fi
echo "clap-scan-check: qtractor loads KOBU Orvik with stereo audio, $parameterInputs parameters, its editor and its state"
