#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer tree (tools/sanitizer-tree.sh: clang, address and
# undefined-behaviour sanitizers on) and runs each on its seed corpus in tests/fuzz/corpus: the processor's
# state blocks and preset files, and the CLAP module's event lists, parameter texts and state streams.
# Usage: tools/fuzz.sh [runs]   (runs of a target with a full share, 60,000 when not given)
# The seed is fixed, so a run with the same corpus and count repeats exactly; at 60,000 runs each target takes
# under a minute on these machines.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"
runs="${1:-60000}"

# The fuzz targets live in the sanitizer tree, next to the sanitized test suite.
bash "$root/tools/sanitizer-tree.sh" fuzz_state_block fuzz_preset_file fuzz_clap_events fuzz_clap_text fuzz_clap_state

# The tree links clang's dynamic sanitizer runtime; libFuzzer's start-up wants it loaded before any other library.
export LD_PRELOAD="$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Target, corpus, and the share of the runs it gets. An input of the CLAP events target processes audio (at up to
# 1 MHz) and one of the CLAP state target saves and loads the state several times, so they get a quarter and a half
# of the runs: at 60,000 they take about 25 and 40 seconds, the CLAP text target 5, where all of 60,000 would take
# the events target about 4.5 minutes.
for target in state_block:state:1 preset_file:preset:1 clap_events:clap_events:4 clap_text:clap_text:1 clap_state:clap_state:2; do
    IFS=: read -r name corpusName share <<< "$target"
    corpus="$build/corpus/$corpusName"
    mkdir -p "$corpus"
    # New inputs found here stay in the build tree; the committed seeds are only read.
    "$build/tests/fuzz/fuzz_$name" -seed=1 -runs="$((runs / share))" -max_len=65536 -timeout=10 \
        "$corpus" "$root/tests/fuzz/corpus/$corpusName"
done
echo "fuzzing finished without a finding"
