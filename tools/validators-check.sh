#!/usr/bin/env bash
# Runs the field's plug-in validators on the built modules, as plug-in developers and hosts run them:
#   pluginval at strictness 10 on the VST3, its editor tests on a virtual display;
#   Steinberg's validator with its extended tests (-e) on the VST3;
#   clap-validator on the CLAP: no test may fail, and its three preset-discovery tests must run and pass;
#   clap-info on the CLAP: the plug-in, its 49 parameters and the sixteen presets its preset discovery lists.
# Usage: tools/validators-check.sh [VST3 bundle] [CLAP module]
# The validators come from $ORVIK_VALIDATORS_DIR (default: ../shared/validators beside the checkout). Prints one line
# per validator; a failure names the validator and each failing test, and the script exits with status 1 after
# running all four. Every report is kept in out/validators/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_BUILD_DIR:-$root/build}"
vst3="${1:-$build/Orvik_artefacts/Release/VST3/KOBU Orvik.vst3}"
clap="${2:-$build/Orvik_artefacts/Release/CLAP/KOBU Orvik.clap}"
validators="${ORVIK_VALIDATORS_DIR:-$root/../shared/validators}"
logs="$root/out/validators"
mkdir -p "$logs"

[[ -d "$vst3" ]] || { echo "validators: no VST3 bundle at $vst3" >&2; exit 2; }
[[ -f "$clap" ]] || { echo "validators: no CLAP module at $clap" >&2; exit 2; }
for tool in pluginval validator clap-info clap-validator; do
    [[ -x "$validators/$tool" ]] || { echo "validators: $validators/$tool is missing" >&2; exit 2; }
done

failed=0
fail() { echo "FAILED $1"; failed=1; }
passed() { echo "passed $1"; }

# The validators write settings and caches of their own under HOME; none of them may see the user's.
export HOME="$logs/home"
rm -rf "$HOME"
mkdir -p "$HOME"

# pluginval reports a failing test as "!!! Test N failed: ..." inside the group that "Starting tests in:" names.
log="$logs/pluginval-vst3.log"
status=0
timeout 1200 xvfb-run -a -s "-screen 0 1400x800x24" "$validators/pluginval" --strictness-level 10 --timeout-ms 120000 \
    --validate "$vst3" > "$log" 2>&1 || status=$?
if ((status == 0)) && grep -q '^SUCCESS' "$log"; then
    passed "pluginval --strictness-level 10 (VST3): $(grep -c '^Starting tests in:' "$log") test groups"
else
    fail "pluginval --strictness-level 10 (VST3), exit status $status (report: $log)"
    # One line per failing test group: how many of its checks failed, and the first failure's message.
    awk '/^Starting tests in:/ { group = $0; sub(/^Starting tests in: pluginval \/ /, "", group); sub(/\.\.\.$/, "", group) }
         /^!!! Test [0-9]+ failed: / { if (! (group in count)) { order[++groups] = group; first[group] = $0; sub(/^!!! Test [0-9]+ failed: /, "", first[group]) }
                                     ++count[group] }
         END { for (i = 1; i <= groups; ++i) print "    pluginval: " order[i] ": " count[order[i]] " failed, the first: " first[order[i]] }' "$log"
fi

# Steinberg's validator prints each test's name in brackets and then "[Failed]" or "[Succeeded]".
log="$logs/validator-vst3.log"
status=0
timeout 600 "$validators/validator" -e "$vst3" > "$log" 2>&1 || status=$?
summary="$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1 || true)"
if ((status == 0)) && [[ "$summary" == *", 0 tests failed" ]]; then
    passed "validator -e (VST3): ${summary#Result: }"
else
    fail "validator -e (VST3), exit status $status: ${summary:-no result line} (report: $log)"
    awk '/^\[.*\]$/ && $0 != "[Failed]" && $0 != "[Succeeded]" { test = $0 }
         $0 == "[Failed]" { print "    validator: " test " failed" }' "$log"
fi

# clap-validator draws a box per test, "┌─ name" to "└── STATUS"; colours are taken off before reading it.
log="$logs/clap-validator.log"
status=0
# Straight into a file: a test child that hangs would keep a pipe open after the validator gave up on it.
timeout 1200 xvfb-run -a "$validators/clap-validator" validate --hide-output "$clap" > "$log.raw" 2>&1 || status=$?
sed 's/\x1b\[[0-9;]*m//g' "$log.raw" > "$log"
results="$(awk '/┌─ [a-z0-9-]+$/ { test = $NF }
                /└── (PASSED|FAILED|SKIPPED|WARNING|CRASHED)/ && test != "" { for (i = 1; i <= NF; ++i) if ($i ~ /^(PASSED|FAILED|SKIPPED|WARNING|CRASHED)$/) print test, $i; test = "" }' "$log")"
summary="$(grep -E '^[0-9]+ tests run' "$log" | tail -n 1 || true)"
bad="$(awk '$2 == "FAILED" || $2 == "CRASHED"' <<< "$results")"
missing=()
for test in preset-discovery-crawl preset-discovery-descriptor-consistency preset-discovery-load; do
    grep -qx "$test PASSED" <<< "$results" || missing+=("$test")
done
if ((status == 0)) && [[ -n "$summary" && -z "$bad" ]] && ((${#missing[@]} == 0)); then
    passed "clap-validator (CLAP): $summary"
else
    fail "clap-validator (CLAP), exit status $status: ${summary:-no summary line} (report: $log)"
    [[ -z "$bad" ]] || sed 's/^/    clap-validator: /' <<< "$bad"
    for test in "${missing[@]}"; do
        echo "    clap-validator: $test did not pass: $(grep -E "^$test " <<< "$results" | cut -d' ' -f2 || true)"
    done
fi

# clap-info loads the module as a host's scanner does, creates the plug-in and reads its extensions; with
# --preset-discovery it lists the presets a host's browser would show.
log="$logs/clap-info.json"
status=0
timeout 300 "$validators/clap-info" "$clap" > "$log" 2> "$logs/clap-info.err" || status=$?
presets="$logs/clap-info-presets.json"
timeout 300 "$validators/clap-info" --preset-discovery "$clap" > "$presets" 2>> "$logs/clap-info.err" || status=$?
problems=()
grep -q '"id" : "audio.kobu.orvik"' "$log" || problems+=("no plug-in with the id audio.kobu.orvik")
grep -q '"param-count" : 49' "$log" || problems+=("not 49 parameters")
count="$(grep -c '"load_key" :' "$presets" || true)"
((count == 16)) || problems+=("$count presets listed, not 16")
if ((status == 0)) && ((${#problems[@]} == 0)); then
    passed "clap-info (CLAP): audio.kobu.orvik, 49 parameters, 16 presets"
else
    fail "clap-info (CLAP), exit status $status (reports: $log, $presets)"
    for problem in "${problems[@]}"; do echo "    clap-info: $problem"; done
fi

exit "$failed"
