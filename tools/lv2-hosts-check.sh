#!/usr/bin/env bash
# Runs the built LV2 in Debian's own LV2 hosts, as their users run them, and checks what each host hears:
#   lv2apply (lilv-utils): a file rendered with knobs, switches and both named choices set by port symbol, with the
#     host's bypass, and with each factory preset's port values from presets.ttl, is bit for bit what orvik-render
#     makes of the same file with the same settings through the VST3;
#   jalv on a private JACK server (dummy driver): the plug-in loads, each control set by its symbol on jalv's
#     console is read back, and a recording of its output answers each setting (OUTPUT at -20 dB scales the input
#     by 0.1, FOGGO ON adds the reverb, the host's bypass passes the input unchanged);
#   Audacity 3.2 on a virtual display: its first start registers the plug-in as enabled and valid; then, through its
#     scripting pipe, the plug-in applied with its defaults and with a factory preset to an imported file and exported
#     as 32-bit float is bit for bit what orvik-render makes of that file with the same preset.
# Usage: tools/lv2-hosts-check.sh BUNDLE RENDERER
#   BUNDLE    the built "KOBU Orvik.lv2" folder; its parent folder is the only one on LV2_PATH
#   RENDERER  the built orvik-render, which renders through the VST3
# Prints one PASS or FAIL line per check, naming the host, and each host's time; exits with status 1 when any check
# failed. Everything runs in a private HOME inside a temporary folder, removed at the end unless LV2_HOSTS_KEEP=1.
set -Eeuo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 BUNDLE RENDERER" >&2
    exit 2
fi
bundle="$(realpath "$1")"
renderer="$(realpath "$2")"
[[ -f "$bundle/manifest.ttl" ]] || { echo "lv2-hosts-check: no LV2 bundle at $1" >&2; exit 2; }
[[ -x "$renderer" ]] || { echo "lv2-hosts-check: no renderer at $2" >&2; exit 2; }

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/ensure-packages.sh" lilv-utils sordi jalv jackd2 audacity xvfb xdotool python3 util-linux coreutils

uri="https://kobu.audio/plugins/orvik"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvik-lv2-hosts.XXXXXX")"
started=()

# Stops a process this script started (a stubborn one after 20 s for good) and forgets it. One that has ended is
# left alone, since its number may by now belong to another process.
stop()
{
    local pid="$1" index
    if [[ "$(ps -o ppid= -p "$pid" 2> /dev/null | tr -d ' ')" == "$$" ]] && kill "$pid" 2> /dev/null; then
        for _ in $(seq 100); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.2
        done
        kill -KILL "$pid" 2> /dev/null || true
    fi
    wait "$pid" 2> /dev/null || true
    for index in "${!started[@]}"; do
        [[ "${started[index]}" != "$pid" ]] || unset 'started[index]'
    done
}

# Stops every process still running, newest first, then removes the temporary folder.
cleanup()
{
    local pids=("${started[@]}") index
    for ((index = ${#pids[@]} - 1; index >= 0; --index)); do
        stop "${pids[index]}"
    done
    # A JACK server's semaphores outlive a client that did not close in time.
    [[ -z "${jack_server:-}" ]] || rm -f "/dev/shm/jack_sem.$(id -u)_${jack_server}_"*
    # Audacity leaves its scripting pipes behind; they are removed while this run still holds their lock.
    [[ -z "${audacity_pid:-}" ]] || rm -f "$pipe_to" "$pipe_from"
    if [[ "${LV2_HOSTS_KEEP:-0}" == 1 ]]; then
        echo "lv2-hosts-check: the temporary folder is kept: $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
host="setup"
trap 'echo "FAIL $host: unexpected error (status $?) in: $BASH_COMMAND" >&2' ERR

export HOME="$work/home"
mkdir -p "$HOME"
export LV2_PATH
LV2_PATH="$(dirname "$bundle")"

failures=0
times=()
host_start=$SECONDS
# Starts the next host's checks, noting the time the previous one took.
next_host()
{
    [[ "$host" == "setup" ]] || times+=("$host $((SECONDS - host_start)) s")
    host="$1"
    host_start=$SECONDS
}
pass() { echo "PASS $host: $*"; }
fail()
{
    echo "FAIL $host: $*"
    failures=$((failures + 1))
}

# Waits up to $1 seconds for a command to succeed.
wait_for()
{
    local seconds="$1"
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" > /dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# The last lines of a log, indented, for a failure's context.
show_log()
{
    if [[ -f "$1" ]]; then
        tail -n "${2:-15}" "$1" | sed 's/^/    /'
    fi
}

cat > "$work/audio.py" << 'PYTHON'
"""WAV comparisons and preset values for lv2-hosts-check.sh."""
import array
import re
import struct
import sys


def read_wav(path):
    """The channel count, rate and interleaved samples (floats) of a 32-bit float or 32-bit integer WAV."""
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path} is not a WAV file")
    position, form, samples = 12, None, None
    while position + 8 <= len(data):
        name, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if name == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            form = (tag, channels, rate, bits)
        elif name == b"data":
            samples = body
        position += 8 + size + (size & 1)
    if form is None or samples is None:
        raise SystemExit(f"{path} has no fmt or data chunk")
    tag, channels, rate, bits = form
    if bits != 32 or tag not in (1, 3):
        raise SystemExit(f"{path} holds neither 32-bit float nor 32-bit integer samples (format {tag}, {bits} bits)")
    values = array.array("f" if tag == 3 else "i")
    values.frombytes(samples[:len(samples) // 4 * 4])
    if tag == 1:
        values = array.array("d", (value / 2147483647.0 for value in values))  # libsndfile's scale
    return channels, rate, values


def same(input_path, output_path, reference_path):
    """The output equals the reference bit for bit over the input's length (both may run longer)."""
    channels, rate, source = read_wav(input_path)
    for path in (output_path, reference_path):
        other_channels, other_rate, values = read_wav(path)
        if (other_channels, other_rate) != (channels, rate):
            return f"{path} has {other_channels} channels at {other_rate} Hz, the input {channels} at {rate} Hz"
        if len(values) < len(source):
            return f"{path} holds {len(values) // channels} frames, fewer than the input's {len(source) // channels}"
    output, reference = read_wav(output_path)[2], read_wav(reference_path)[2]
    count = len(source)
    if output[:count].tobytes() == reference[:count].tobytes():
        return None
    differing = [index for index in range(count) if output[index] != reference[index]]
    first = differing[0]
    largest = max(abs(output[index] - reference[index]) for index in differing)
    return (f"{len(differing)} of {count} samples differ, the first at frame {first // channels} channel "
            f"{first % channels + 1} ({output[first]!r} against {reference[first]!r}), the largest by {largest:.3g}")


def answers(recording_path, expectation, gain):
    """A recording of the input (channel 1) and the two outputs: over its second half, the outputs are the input
    times the gain within 1e-6 ("scaled"), exactly ("exact"), or somewhere off it by more than 1e-3 ("departs")."""
    channels, rate, values = read_wav(recording_path)
    if channels != 3:
        return f"the recording has {channels} channels, not 3"
    frames = len(values) // 3
    if frames < rate:
        return f"the recording holds {frames} frames, less than a second"
    start = frames // 2
    source = values[3 * start::3]
    sounding = sum(1 for sample in source if abs(sample) > 0.01)
    if sounding < rate // 10:
        return f"the input sounds in only {sounding} frames of the recording's second half"
    largest = 0.0
    for channel in (1, 2):
        output = values[3 * start + channel::3]
        largest = max(largest, max(abs(out - gain * inp) for out, inp in zip(output, source)))
    if expectation == "exact" and largest != 0.0:
        return f"the output departs from the input times {gain} by up to {largest:.3g}, not 0"
    if expectation == "scaled" and largest > 1e-6:
        return f"the output departs from the input times {gain} by up to {largest:.3g}, more than 1e-6"
    if expectation == "departs" and largest <= 1e-3:
        return f"the output stays within {largest:.3g} of the input times {gain}: the setting changed nothing"
    return None


def preset_values(triples_path, label=None):
    """Each port symbol and value of the preset with this label, from presets.ttl as N-Triples; without a label, the
    label of every preset."""
    labels, ports, symbols, values, kinds = {}, {}, {}, {}, {}
    lv2, presets = "http://lv2plug.in/ns/lv2core#", "http://lv2plug.in/ns/ext/presets#"
    with open(triples_path, encoding="utf-8") as stream:
        for line in stream:
            match = re.match(r'^(\S+) <([^>]+)> (.*) \.$', line.strip())
            if not match:
                continue
            subject, predicate, thing = match.groups()
            literal = re.match(r'^"((?:[^"\\]|\\.)*)"', thing)
            text = literal.group(1) if literal else thing
            if predicate == "http://www.w3.org/2000/01/rdf-schema#label":
                labels[subject] = text
            elif predicate == lv2 + "port":
                ports.setdefault(subject, []).append(thing)
            elif predicate == lv2 + "symbol":
                symbols[subject] = text
            elif predicate == presets + "value":
                values[subject] = text
            elif predicate == "http://www.w3.org/1999/02/22-rdf-syntax-ns#type":
                kinds.setdefault(text.strip("<>"), set()).add(subject)
    if label is None:
        for subject, name in labels.items():
            if subject in kinds.get(presets + "Preset", ()):
                print(name)
        return
    found = [subject for subject, name in labels.items() if name == label]
    if len(found) != 1:
        raise SystemExit(f"presets.ttl has {len(found)} presets labelled {label!r}")
    for port in ports.get(found[0], []):
        print(symbols[port], values[port])


if __name__ == "__main__":
    command = sys.argv[1]
    if command in ("preset-values", "preset-labels"):
        preset_values(*sys.argv[2:4])
        sys.exit(0)
    problem = same(*sys.argv[2:5]) if command == "same" else answers(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    if problem:
        print(problem)
        sys.exit(1)
PYTHON
# Debian's own Python, called by path: a version manager's shim on PATH would add a second to every call.
audio() { /usr/bin/python3 "$work/audio.py" "$@"; }

# The input every host renders: orvik-render's built-in loop through "Init Preset", a stereo 32-bit float WAV.
input="$work/input.wav"
"$renderer" -o "$input" -p "Init Preset" > "$work/input.log" 2>&1 \
    || { echo "FAIL setup: orvik-render could not make the input:"; show_log "$work/input.log"; exit 1; }

# ---------------------------------------------------------------------------------------------------------------
next_host lv2apply

# Renders the input through the LV2 with the given port settings and compares with a reference file.
# Usage: lv2apply_case DESCRIPTION REFERENCE REFERENCE_NAME [SYMBOL VALUE]...
lv2apply_case()
{
    local description="$1" reference="$2" reference_name="$3" output="$work/lv2apply.wav" controls=() problem
    shift 3
    while (($# > 0)); do
        controls+=(-c "$1" "$2")
        shift 2
    done
    if ! timeout 300 lv2apply -i "$input" -o "$output" "${controls[@]}" "$uri" > "$work/lv2apply.log" 2>&1; then
        fail "$description: lv2apply ${controls[*]} failed:"
        show_log "$work/lv2apply.log"
    elif problem="$(audio same "$input" "$output" "$reference")"; then
        pass "$description: bit for bit $reference_name"
    else
        fail "$description: $problem"
    fi
}

# Renders the input through the VST3 with orvik-render's settings into the file named first.
render_reference()
{
    local output="$1"
    shift
    "$renderer" "$input" -o "$output" "$@" > "$work/render.log" 2>&1 \
        || { echo "FAIL $host: orvik-render $* failed:"; show_log "$work/render.log"; exit 1; }
}

if ! timeout 120 lv2info "$uri" > "$work/lv2info.log" 2>&1; then
    fail "lilv does not find $uri in $LV2_PATH:"
    show_log "$work/lv2info.log"
else
    # Knobs, switches on and off and both named choices (enumeration index = the choice's place in its list).
    render_reference "$work/reference.wav" -s "DUOVOX ON=on" -s "DUOVOX MIX=73" -s "FOGGO ON=on" -s "NOISE ON=on" \
        -s "TEXTURE=Dust" -s "PUNCHFORGE ON=on" -s "SHAPER=Fold" -s "TONUS=-40" -s "MONO=off"
    lv2apply_case "DUOVOX MIX 73, TONUS -40, DUOVOX, FOGGO, NOISE, PUNCHFORGE on, TEXTURE Dust (5), SHAPER Fold (3)" \
        "$work/reference.wav" "as orvik-render" duovox_on 1 duovox_mix 73 foggo_on 1 noise_on 1 texture 5 \
        punchforge_on 1 shaper 3 tonus -40 mono 0
    render_reference "$work/reference.wav" -s "BLAZZER ON=on" -s "BLAZZER HEAT=80" -s "BITGNAW ON=on" \
        -s "BITGNAW BITS=6" -s "NOISE ON=on" -s "TEXTURE=Air" -s "PUNCHFORGE ON=on" -s "SHAPER=Sine" \
        -s "DRIFTER ON=on" -s "OUTPUT=-6" -s "MONO=on" -s "FOGGO ON=off"
    lv2apply_case "BLAZZER HEAT 80, BITGNAW BITS 6, OUTPUT -6, TEXTURE Air (9), SHAPER Sine (4), MONO on, FOGGO off" \
        "$work/reference.wav" "as orvik-render" blazzer_on 1 blazzer_heat 80 bitgnaw_on 1 bitgnaw_bits 6 noise_on 1 \
        texture 9 punchforge_on 1 shaper 4 drifter_on 1 output -6 mono 1 foggo_on 0
    # The host's bypass (lv2:enabled 0) passes the input through unchanged, whatever the modules are set to.
    lv2apply_case "the host's bypass (enabled 0) with FOGGO and BLAZZER on" "$input" "the input" \
        enabled 0 foggo_on 1 blazzer_on 1

    # Every factory preset's port values as presets.ttl stores them give the preset's sound.
    if ! sordi "$bundle/presets.ttl" > "$work/presets.nt" 2> "$work/sordi.log"; then
        fail "sordi cannot read presets.ttl:"
        show_log "$work/sordi.log"
    else
        "$renderer" --list-presets > "$work/presets.txt"
        audio preset-labels "$work/presets.nt" > "$work/preset-labels.txt"
        if [[ "$(sort "$work/presets.txt")" == "$(sort "$work/preset-labels.txt")" ]]; then
            pass "presets.ttl holds the $(wc -l < "$work/presets.txt") presets orvik-render lists, by the same names"
        else
            fail "presets.ttl's presets ($(paste -sd '|' "$work/preset-labels.txt")) are not orvik-render's" \
                "($(paste -sd '|' "$work/presets.txt"))"
        fi
        # orvik-render renders them all in one run, into files numbered in the order it lists them.
        "$renderer" "$input" --all-presets "$work/presets" > "$work/render.log" 2>&1 \
            || { echo "FAIL $host: orvik-render --all-presets failed:"; show_log "$work/render.log"; exit 1; }
        number=0
        while IFS= read -r preset; do
            references=("$work/presets/$(printf '%02d' "$number") "*.wav)
            number=$((number + 1))
            if ! audio preset-values "$work/presets.nt" "$preset" > "$work/preset-values.txt" 2>&1; then
                fail "preset \"$preset\": $(cat "$work/preset-values.txt")"
            elif [[ ${#references[@]} -ne 1 || ! -f "${references[0]}" ]]; then
                fail "preset \"$preset\": orvik-render --all-presets wrote no single file numbered $((number - 1))"
            else
                mapfile -t settings < <(tr ' ' '\n' < "$work/preset-values.txt")
                lv2apply_case "preset \"$preset\" ($((${#settings[@]} / 2)) port values from presets.ttl)" \
                    "${references[0]}" "as orvik-render's preset" "${settings[@]}"
            fi
        done < "$work/presets.txt"
    fi
fi

# ---------------------------------------------------------------------------------------------------------------
next_host jalv
# A JACK server of our own; no JACK client here may start one of its own.
jack_server="orvik-lv2-check-$$"
export JACK_DEFAULT_SERVER="$jack_server"
export JACK_NO_START_SERVER=1
client="orvik-check"
tone="orvik-check-tone"

# The console's answer to a setting: jalv prints the control's value as it now holds it.
jalv_reads() { grep -qxE "(> )+$1 = $2" "$work/jalv.log"; }
jack_has_port() { jack_lsp 2> /dev/null | grep -qxF "$1"; }

# Sets a control on jalv's console, checks jalv's read-back, records a second of the tone and the outputs, and
# checks how the output answers.
# Usage: jalv_case DESCRIPTION SYMBOL VALUE PRINTED EXPECTATION GAIN
jalv_case()
{
    local description="$1" symbol="$2" value="$3" printed="$4" expectation="$5" gain="$6" problem
    local recording="$work/jalv-${symbol:-defaults}.wav"
    if [[ -n "$symbol" ]]; then
        echo "$symbol = $value" >&"$jalv_console"
        if ! wait_for 60 jalv_reads "$symbol" "$printed"; then
            fail "\"$symbol = $value\" on the console: jalv did not read back $symbol = $printed:"
            show_log "$work/jalv.log" 5
            return
        fi
    fi
    # Started after jalv has applied the setting, so the recording holds no block from before it.
    if ! timeout 120 jack_rec -f "$recording" -d 1 -b 32 "$tone:300_bpm" "$client:audio_out_1" "$client:audio_out_2" \
        > "$work/jack_rec.log" 2>&1; then
        fail "$description: jack_rec could not record the output:"
        show_log "$work/jack_rec.log"
    elif problem="$(audio answers "$recording" "$expectation" "$gain")"; then
        pass "$description"
    else
        fail "$description: $problem"
    fi
}

# Synchronous (-S): each cycle waits for every client, so a recording's input and outputs always come from the same
# cycle, also when a busy machine makes a client late (-t: up to 10 s). Not real-time (-r), which needs no privilege.
jackd -S -t 10000 -r -n "$jack_server" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
started+=($!)
jackd_pid=$!
if ! timeout 90 jack_wait -w -t 60 > /dev/null 2>&1; then
    fail "the JACK server (jackd -d dummy) did not start:"
    show_log "$work/jackd.log"
else
    mkfifo "$work/jalv.console"
    exec {jalv_console}<> "$work/jalv.console"
    stdbuf -oL -eL jalv -x -n "$client" "$uri" < "$work/jalv.console" > "$work/jalv.log" 2>&1 &
    started+=($!)
    jalv_pid=$!
    jack_metro -n "$tone" -b 300 -f 440 -A 0.5 -D 150 > "$work/jack_metro.log" 2>&1 &
    started+=($!)
    metro_pid=$!
    if ! wait_for 120 jack_has_port "$client:audio_out_2"; then
        fail "jalv did not load $uri (no port $client:audio_out_2):"
        show_log "$work/jalv.log"
    elif ! grep -qF "$bundle/" "/proc/$jalv_pid/maps"; then
        fail "jalv runs a plug-in that is not the one in $bundle"
    elif ! wait_for 60 jack_has_port "$tone:300_bpm"; then
        fail "jack_metro gave no tone port:"
        show_log "$work/jack_metro.log"
    elif ! { jack_connect "$tone:300_bpm" "$client:audio_in_1" && jack_connect "$tone:300_bpm" "$client:audio_in_2"; } \
        > "$work/jack_connect.log" 2>&1; then
        fail "the tone could not be connected to the plug-in's inputs:"
        show_log "$work/jack_connect.log"
    else
        pass "loads $uri from the bundle, as JACK client $client with audio_in_1/2 and audio_out_1/2"
        jalv_case "with its defaults the output is the input within 1e-6" "" "" "" scaled 1
        jalv_case "\"output = -20\": the output is the input times 0.1 within 1e-6" output -20 -20.000000 scaled 0.1
        jalv_case "\"foggo_on = 1\": FOGGO's reverb departs the output from the input times 0.1" \
            foggo_on 1 1.000000 departs 0.1
        jalv_case "\"enabled = 0\": the host's bypass passes the input unchanged" enabled 0 0.000000 exact 1
    fi
    # The clients first, then the server, so that it removes its shared memory; and none of it left for Audacity,
    # whose audio layer would join a running server as a client.
    stop "$metro_pid"
    stop "$jalv_pid"
    exec {jalv_console}>&-
fi
stop "$jackd_pid"
unset JACK_DEFAULT_SERVER

# ---------------------------------------------------------------------------------------------------------------
next_host Audacity

# Audacity adds its own LV2 folders after LV2_PATH: none of them may hold another copy of the plug-in.
audacity_lv2_folders="$HOME/.lv2:/usr/local/lib/lv2:/usr/local/lib64/lv2:/usr/lib/lv2:/usr/lib64/lv2"
audacity_lv2_folders+=":/usr/lib/x86_64-linux-gnu/lv2"
other_copies="$(LV2_PATH="$audacity_lv2_folders" lv2ls 2> /dev/null | grep -cxF "$uri" || true)"

# Its scripting pipes have fixed names per user: one Audacity at a time, across concurrent runs of this script.
exec {pipe_lock}> "/tmp/orvik-lv2-hosts-audacity.$(id -u).lock"
pipe_to="/tmp/audacity_script_pipe.to.$(id -u)"
pipe_from="/tmp/audacity_script_pipe.from.$(id -u)"
config="$HOME/.config/audacity"
audacity_to=""
audacity_from=""

# Sends commands through the scripting pipe, one at a time; each must finish with "BatchCommand finished: OK".
# The replies go to audacity-replies.log. Returns 1 on the first failure, naming the command.
audacity_do()
{
    local command line
    for command in "$@"; do
        echo ">> $command" >> "$work/audacity-replies.log"
        printf '%s\n' "$command" >&"$audacity_to"
        while true; do
            if ! IFS= read -r -t 300 line <&"$audacity_from"; then
                echo "no reply to \"$command\" within 300 s"
                return 1
            fi
            echo "$line" >> "$work/audacity-replies.log"
            [[ "$line" == "BatchCommand finished: OK" ]] && break
            if [[ "$line" == "BatchCommand finished:"* ]]; then
                echo "\"$command\" failed: $(tail -n 4 "$work/audacity-replies.log" | tr '\n' ' ')"
                return 1
            fi
        done
    done
}

# Opens the pipes and waits until Audacity answers through them (its server thread starts after the window). Each
# attempt sends a Message with a text of its own and reads up to that text's reply, so that a late reply to an earlier
# attempt can never be taken for the answer to a later command.
audacity_connect()
{
    local deadline=$((SECONDS + 180)) attempt=0 line
    while ((SECONDS < deadline)); do
        if [[ -p "$pipe_to" && -p "$pipe_from" ]]; then
            attempt=$((attempt + 1))
            # Opened for reading and writing, so that neither open waits for Audacity.
            [[ -n "$audacity_to" ]] || exec {audacity_to}<> "$pipe_to" {audacity_from}<> "$pipe_from"
            printf 'Message: Text=orvik-sync-%d\n' "$attempt" >&"$audacity_to"
            while IFS= read -r -t 10 line <&"$audacity_from"; do
                [[ "$line" == "orvik-sync-$attempt" ]] || continue
                IFS= read -r -t 60 line <&"$audacity_from" && [[ "$line" == "BatchCommand finished: OK" ]] && return 0
            done
            # Audacity may have made its pipes anew since they were opened.
            exec {audacity_to}>&- {audacity_from}>&-
            audacity_to=""
        fi
        kill -0 "$audacity_pid" 2> /dev/null || return 1
        sleep 1
    done
    return 1
}

audacity_start()
{
    audacity > "$work/audacity-$1.log" 2>&1 &
    audacity_pid=$!
    started+=("$audacity_pid")
}

# The titles of the windows on the display, for a failure's context.
windows_shown()
{
    xdotool search --onlyvisible --name '.' getwindowname %@ 2> /dev/null | grep . | paste -sd '|' || true
}
audacity_ended() { ! kill -0 "$audacity_pid" 2> /dev/null; }

registry_entry()
{
    awk -v uri="$uri" '/^\[/ { if (found) exit; section = ($0 ~ /^\[pluginregistry\/Effect\//) }
                      section && $0 == "Path=" uri { found = 1 }
                      found && /^(Enabled|Valid)=/ { print }' \
        "$config/pluginregistry.cfg" 2> /dev/null | sort | tr '\n' ' '
}
registry_lists_orvik() { [[ -n "$(registry_entry)" ]]; }
main_window_shown() { xdotool search --onlyvisible --name '^Audacity$'; }

if ((other_copies > 0)); then
    fail "another copy of $uri is installed in Audacity's own LV2 folders and could stand in for the bundle"
elif ! flock -w 900 "$pipe_lock"; then
    fail "another run held Audacity's scripting pipes for 15 minutes"
else
    # A virtual display of our own; Xvfb names the free display it took.
    exec {display_fd}> "$work/display"
    Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
    started+=($!)
    exec {display_fd}>&-
    wait_for 60 test -s "$work/display" || true
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY

    mkdir -p "$config" "$work/audacity-temp"
    module=/usr/lib/audacity/modules/mod-script-pipe.so
    cat > "$config/audacity.cfg" << CONFIG
PrefsVersion=1.1.1r1
[GUI]
ShowSplashScreen=0
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe=$module
[ModuleDateTime]
mod-script-pipe=$(date -r "$module" +%Y-%m-%dT%H:%M:%S)
[Directories]
TempDir=$work/audacity-temp
[FileFormats]
ExportFormat_SF1=65542
[FileFormats/ExportFormat_SF1_Type]
WAV_10000=6
CONFIG
    # (65542 and 6: libsndfile's WAV with 32-bit float samples, for Export2 of a .wav.)

    # The first start finds the plug-in and validates it; its pipes do not survive the validation, so it is quit.
    audacity_start first
    if [[ "$DISPLAY" == ":" ]] || ! wait_for 240 registry_lists_orvik || ! wait_for 120 main_window_shown; then
        fail "the first start did not register $uri in pluginregistry.cfg; windows shown: $(windows_shown)"
        show_log "$work/audacity-first.log" 5
    else
        window="$(xdotool search --onlyvisible --name '^Audacity$' | head -n 1)"
        xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q > /dev/null 2>&1 || true
        if ! wait_for 90 audacity_ended; then
            fail "the first start did not quit on Ctrl+Q; windows shown: $(windows_shown)"
            stop "$audacity_pid"
        elif [[ "$(registry_entry)" != "Enabled=1 Valid=1 " ]]; then
            fail "pluginregistry.cfg records $uri with \"$(registry_entry)\", not Enabled=1 Valid=1"
        else
            stop "$audacity_pid"
            pass "the first start registers $uri: pluginregistry.cfg reads Enabled=1 Valid=1"
            # Audacity drops the welcome dialog's setting on its first start.
            grep -qx 'ShowSplashScreen=0' "$config/audacity.cfg" \
                || sed -i 's/^\[GUI\]$/[GUI]\nShowSplashScreen=0/' "$config/audacity.cfg"

            audacity_start second
            project="$work/audacity-project.aup3"
            preset="05: Glass Halo"
            if ! audacity_connect; then
                fail "the second start never answered on its scripting pipe; windows shown: $(windows_shown)"
                show_log "$work/audacity-second.log" 5
            elif ! problem="$(audacity_do "GetInfo: Type=Commands Format=Brief")"; then
                fail "$problem"
            elif ! grep -qF '"KobuOrvik" "KOBU Orvik"' "$work/audacity-replies.log"; then
                fail "its scripting lists no command KobuOrvik for the effect \"KOBU Orvik\""
            elif ! problem="$(audacity_do "Import2: Filename=$input" "SelectAll:" "KobuOrvik:" \
                "Export2: Filename=$work/audacity-defaults.wav NumChannels=2" "SelectAll:" "RemoveTracks:" \
                "Import2: Filename=$input" "SelectAll:" "KobuOrvik: Use_Preset=\"Factory Preset:$preset\"" \
                "Export2: Filename=$work/audacity-preset.wav NumChannels=2" "SaveProject2: Filename=$project")"; then
                fail "$problem"
            else
                render_reference "$work/reference.wav" -p "Init Preset"
                if problem="$(audio same "$input" "$work/audacity-defaults.wav" "$work/reference.wav")"; then
                    pass "the effect with its defaults, exported as 32-bit float, is bit for bit" \
                        "orvik-render's \"Init Preset\""
                else
                    fail "the effect with its defaults against orvik-render's \"Init Preset\": $problem"
                fi
                render_reference "$work/reference.wav" -p "$preset"
                if problem="$(audio same "$input" "$work/audacity-preset.wav" "$work/reference.wav")"; then
                    pass "the effect with the factory preset \"$preset\" is bit for bit orvik-render's"
                else
                    fail "the effect with the factory preset \"$preset\" against orvik-render's: $problem"
                fi
            fi
            # The project was saved, so Exit asks nothing; its reply may never come.
            [[ -z "$audacity_to" ]] || printf 'Exit:\n' 1>&"$audacity_to" || true
            wait_for 60 audacity_ended || true
            stop "$audacity_pid"
        fi
    fi
fi

next_host finished
trap - ERR
echo "lv2-hosts-check: times: $(printf '%s, ' "${times[@]}" | sed 's/, $//')"
if ((failures > 0)); then
    echo "lv2-hosts-check: $failures check(s) failed"
    exit 1
fi
echo "lv2-hosts-check: lv2apply, jalv and Audacity run $uri as expected"
