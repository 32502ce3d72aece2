#!/usr/bin/env bash
# Start-up figures of the editor on a private Xvfb: the time from starting the
# process to its first presented frame (the map screen), and the peak resident
# memory (VmHWM) once it is up. Goals: <= 30 ms, <= 20 MB.
# Usage: bench/startup.sh [path/to/gridloom] [runs]
BIN=$(realpath "${1:-build/gridloom}")
RUNS=${2:-7}
source "$(dirname "$0")/lib.sh"
sleep 0.5

times=() peaks=()
for run in $(seq "$RUNS"); do
    : >"$WORK/stderr"
    start=${EPOCHREALTIME/,/.} # the shell's own clock (no process to start for it)
    (cd "$WORK" && GRIDLOOM_TRACE_FIRST_FRAME=1 exec "$BIN" >/dev/null 2>"$WORK/stderr") &
    PROG_PID=$!
    for _ in $(seq 200); do grep -q "first frame" "$WORK/stderr" && break; sleep 0.01; done
    at=$(sed -n 's/.*first frame presented at \([0-9.]*\) s.*/\1/p' "$WORK/stderr")
    [ -n "$at" ] || { echo "run $run: no first frame reported" >&2; exit 1; }
    sleep 0.5
    peak=$(awk '/VmHWM/ { print $2 }' "/proc/$PROG_PID/status")
    # Of it, the program's own memory (heap, map, shared-memory image) and the
    # pages of the libraries it maps (shared with other programs).
    own=$(awk '/RssAnon|RssShmem/ { n += $2 } END { printf "%.1f", n / 1024 }' "/proc/$PROG_PID/status")
    libs=$(awk '/RssFile/ { printf "%.1f", $2 / 1024 }' "/proc/$PROG_PID/status")
    stop "$PROG_PID"
    PROG_PID=
    ms=$(awk -v a="$at" -v s="$start" 'BEGIN { printf "%.1f", (a - s) * 1000 }')
    echo "run $run: first frame after $ms ms, peak resident $(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }') MB" \
        "(own $own MB, library pages $libs MB)"
    times+=("$ms") peaks+=("$peak")
    sleep 0.3
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "start-up to first frame: median $(median "${times[@]}") ms (goal <= 30 ms)"
echo "peak resident memory: median $(awk -v k="$(median "${peaks[@]}")" 'BEGIN { printf "%.1f", k / 1024 }') MB (goal <= 20 MB)"
