# Shell functions of the Windows build scripts, which source this file after setting $build.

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
