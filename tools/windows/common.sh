# Shell functions and settings of the Windows build scripts, which source this file after setting $build.

log() { printf '== %s (%ds)\n' "$*" "$SECONDS"; }

# Runs a build step with its output in a log file, shown only when the step fails.
quietly() {
    local name="$1"
    shift
    local status
    # Not behind || so that the step's own commands still stop at their first failure.
    set +e
    (set -e; "$@") > "$build/$name.log" 2>&1
    status=$?
    set -e
    if ((status != 0)); then
        tail -n 60 "$build/$name.log" >&2
        echo "failed: $name (log: $build/$name.log)" >&2
        return "$status"
    fi
}

# Every Windows program here is 64-bit, so Wine runs them through its 64-bit loader (Debian's wine64), called by
# path: Debian 12's /usr/bin/wine, and wineboot and winepath behind it, take the 32-bit loader whenever wine32 is
# installed, and that loader does not start at all on a kernel without 32-bit support. Wine's own tools are run as
# its programs ("$wine" wineboot, "$wine" winepath). WINELOADER is set as /usr/bin/wine sets it for the 64-bit
# loader: Wine starts the processes a program starts (the installer starting the installed uninstaller, the
# uninstaller its copy) with it.
wine=/usr/lib/wine/wine64
export WINELOADER="$wine"
