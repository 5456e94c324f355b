#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds ORVIK and then either runs the main job or the test suite.
#   tools/quickstart.sh demo   build, install "KOBU Orvik.vst3" into ~/.vst3 and "KOBU Orvik.lv2" into ~/.lv2,
#                              render the demo through every preset
#   tools/quickstart.sh test   build and run the whole test suite
#   tools/quickstart.sh packages   only install what the two jobs need (CI does, before anything runs alongside)
set -euo pipefail

job="${1:-demo}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_BUILD_DIR:-$root/build}"
[[ "$job" == demo || "$job" == test || "$job" == packages ]] || { echo "usage: $0 [demo|test|packages]" >&2; exit 2; }

bash "$root/tools/ensure-packages.sh" build-essential cmake ninja-build pkg-config ccache juce-modules-source \
    libjack-jackd2-dev libgtest-dev libbenchmark-dev xvfb xauth openbox x11-utils xsettingsd xdotool fonts-dejavu-core sordi lv2-dev liblilv-dev \
    python3-matplotlib tidy
[[ "$job" != packages ]] || exit 0

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release

case "$job" in
    demo)
        # Only what the demo installs and runs; the test job builds everything else in the same tree.
        cmake --build "$build" --parallel "$(nproc)" --target Orvik_VST3 Orvik_LV2 orvik-render
        echo "Installed: $HOME/.vst3/KOBU Orvik.vst3 and $HOME/.lv2/KOBU Orvik.lv2"
        # The built-in demo loop through "Init Preset" and every factory preset, one WAV each.
        "$build/tools/render/orvik-render" --all-presets "$root/out/demo"
        ;;
    test)
        cmake --build "$build" --parallel "$(nproc)"
        # The editor tests paint real windows, so the suite runs on a virtual X display with a window manager.
        xvfb-run -a -s "-screen 0 1600x1000x24" bash "$root/tools/with-window-manager.sh" \
            ctest --test-dir "$build" --output-on-failure --timeout 600
        ;;
esac
