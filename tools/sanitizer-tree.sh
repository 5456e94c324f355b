#!/usr/bin/env bash
# Configures and builds the one sanitizer tree that tools/sanitizer-check.sh and tools/fuzz.sh share: clang
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, and libFuzzer's coverage instrumentation,
# so the plug-in, its tests and the fuzz targets are compiled once for both. Needs what tools/quickstart.sh
# installs; installs clang and its sanitizer runtimes when missing.
# Usage: tools/sanitizer-tree.sh [TARGET...]   (no target: everything)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
flags+=" -fsanitize-ignorelist=$root/tools/sanitizer-ignorelist.txt"

bash "$root/tools/ensure-packages.sh" clang llvm libclang-rt-14-dev
# Every program and the VST3 module share clang's dynamic sanitizer runtime: JUCE links a plug-in module with
# --no-undefined, and clang's static runtime would belong to the executable alone.
runtime="$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)"
link_flags="-fsanitize=address,undefined -shared-libasan -Wl,-rpath,$(dirname "$runtime")"
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DORVIK_TOOLS=OFF -DORVIK_BENCHMARKS=OFF -DORVIK_LV2=ON -DORVIK_FUZZERS=ON \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="$link_flags" -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" -DCMAKE_MODULE_LINKER_FLAGS="$link_flags" \
      > /dev/null
targets=()
(($#)) && targets=(--target "$@")
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
