#!/usr/bin/env bash
# Builds the plug-in and its tests with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
# then runs the in-process, hosted and editor tests (the LV2 module aside: its manifest is written by
# running it, which its sanitizer runtime does not allow). Needs what tools/quickstart.sh installs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DORVIK_TOOLS=OFF -DORVIK_BENCHMARKS=OFF -DORVIK_LV2=OFF \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
xvfb-run -a -s "-screen 0 1600x1000x24" bash "$root/tools/with-window-manager.sh" \
    ctest --test-dir "$build" --output-on-failure --timeout 900
