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
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    sleep 0.1
done

"$@"
