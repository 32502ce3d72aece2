#!/usr/bin/env bash
# Peak resident memory (VmHWM) of the editor on the big-map path, on a private
# Xvfb at scale 2: start, F5 of a tile list of 255 tiles of 32 x 32 (the file
# selector's first entry, Yes), F3 of a 192 x 192 map with all ten planes
# painted (the same), each step followed by 2 s of rest, so that the recovery
# copy of what it changed is taken and written. Goal: <= 25 MB at the end.
# Usage: bench/load_memory.sh [path/to/gridloom] [runs]
BIN=$(realpath "${1:-build/gridloom}")
RUNS=${2:-3}
source "$(dirname "$0")/lib.sh"
make_big_files
sleep 0.5

key() {
    xdotool keydown "$1"
    sleep 0.05
    xdotool keyup "$1"
    sleep 0.3
}

starts=() tiles=() maps=() resident=()
for run in $(seq "$RUNS"); do
    rm -rf "$XDG_STATE_HOME/gridloom" # no recovery copy of the last run to offer
    (cd "$WORK" && GRIDLOOM_SCALE=2 exec "$BIN" >/dev/null 2>"$WORK/stderr") &
    PROG_PID=$!
    for _ in $(seq 100); do xdotool search --name Gridloom >/dev/null 2>&1 && break; sleep 0.05; done
    xdotool mousemove 320 240 # keys reach a window without a manager only under the pointer
    sleep 1
    starts+=("$(peak_kb "$PROG_PID")")
    line="run $run: started: $(memory_of "$PROG_PID")"
    key F5
    key Return
    key Return
    sleep 2
    tiles+=("$(peak_kb "$PROG_PID")")
    line+="; after F5: $(memory_of "$PROG_PID")"
    key F3
    key Return
    key Return
    sleep 2
    maps+=("$(peak_kb "$PROG_PID")")
    resident+=("$(awk '/VmRSS/ { print $2 }' "/proc/$PROG_PID/status")")
    line+="; after F3: $(memory_of "$PROG_PID")"
    [ -s "$WORK/stderr" ] && { echo "the editor said: $(cat "$WORK/stderr")" >&2; exit 1; }
    stop "$PROG_PID"
    PROG_PID=
    echo "$line"
    sleep 0.3
done
echo "peak resident memory, median: started $(mb "$(median "${starts[@]}")") MB," \
    "after F5 $(mb "$(median "${tiles[@]}")") MB, after F3 $(mb "$(median "${maps[@]}")") MB (goal <= 25 MB);" \
    "resident at the end $(mb "$(median "${resident[@]}")") MB"
