#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers on) and runs
# each on its seed corpus in tests/fuzz/corpus. Usage: tools/fuzz.sh [runs per target]
# The seed is fixed, so a run with the same corpus and count repeats exactly; about 60,000 runs take
# a minute per target on these machines.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs="${1:-60000}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

bash "$root/tools/ensure-packages.sh" clang llvm libclang-rt-14-dev
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DORVIK_TESTS=OFF -DORVIK_TOOLS=OFF -DORVIK_BENCHMARKS=OFF -DORVIK_FUZZERS=ON \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --parallel "$(nproc)" --target fuzz_state_block fuzz_preset_file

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
