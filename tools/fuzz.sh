#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer tree (tools/sanitizer-tree.sh: clang, address and
# undefined-behaviour sanitizers on) and runs each on its seed corpus in tests/fuzz/corpus.
# Usage: tools/fuzz.sh [runs per target]
# The seed is fixed, so a run with the same corpus and count repeats exactly; about 60,000 runs take
# a minute per target on these machines.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"
runs="${1:-60000}"

# The fuzz targets live in the sanitizer tree, next to the sanitized test suite.
bash "$root/tools/sanitizer-tree.sh" fuzz_state_block fuzz_preset_file

# The tree links clang's dynamic sanitizer runtime; libFuzzer's start-up wants it loaded before any other library.
export LD_PRELOAD="$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in state_block:state preset_file:preset; do
    name="${target%%:*}"
    corpus="$build/corpus/${target##*:}"
    mkdir -p "$corpus"
    # New inputs found here stay in the build tree; the committed seeds are only read.
    "$build/tests/fuzz/fuzz_$name" -seed=1 -runs="$runs" -max_len=65536 -timeout=10 \
        "$corpus" "$root/tests/fuzz/corpus/${target##*:}"
done
echo "fuzzing finished without a finding"
