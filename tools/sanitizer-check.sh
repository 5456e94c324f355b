#!/usr/bin/env bash
# Builds the plug-in and its tests in the sanitizer tree (tools/sanitizer-tree.sh: AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer), then runs the in-process, hosted and editor tests. Needs what
# tools/quickstart.sh installs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"

bash "$root/tools/sanitizer-tree.sh"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizer-leaks.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
xvfb-run -a -s "-screen 0 1600x1000x24" bash "$root/tools/with-window-manager.sh" \
    ctest --test-dir "$build" --output-on-failure --timeout 900
