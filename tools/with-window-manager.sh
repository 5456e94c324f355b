#!/usr/bin/env bash
# Runs a command with a light window manager (openbox) on the X display, as a desktop has one: JUCE's
# top-level windows (editors, menus, dialogs) need the atoms a window manager sets.
# Usage: tools/with-window-manager.sh COMMAND [ARGUMENT...]
set -uo pipefail

openbox --sm-disable > /dev/null 2>&1 &
window_manager=$!
# Screen tests that play a window manager slow to activate a new window pause it for a moment.
export ORVIK_TEST_WINDOW_MANAGER_PID="$window_manager"
trap 'kill "$window_manager" 2> /dev/null; wait "$window_manager" 2> /dev/null' EXIT
# The tests need the window manager in charge before their first window: wait until it says so on the root
# window, however long a busy machine takes to start it, and stop if it never does.
deadline=$((SECONDS + 120))
until xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; do
    if ! kill -0 "$window_manager" 2> /dev/null || ((SECONDS >= deadline)); then
        echo "with-window-manager.sh: openbox did not take charge of the display" >&2
        exit 1
    fi
    sleep 0.1
done

"$@"
