#!/usr/bin/env bash
# Start-up figures of the editor on a private Xvfb: the time from starting the
# process to its first presented frame (the map screen), and the peak resident
# memory (VmHWM) once it is up. Goals: <= 50 ms, <= 25 MB.
# Usage: bench/startup.sh [path/to/gridloom] [runs]
# Runs are a second apart: an X client started right after another one ended
# was measured to wait ~20 ms longer in allegro_init while the server tidies up.
set -euo pipefail

BIN=$(realpath "${1:-build/gridloom}")
RUNS=${2:-7}
SRC=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-startup.XXXXXX")
XVFB_PID= PROG_PID=
stop() { # SIGTERM, then SIGKILL after 2 s
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 40); do
        [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null || echo Z)" = Z ] && break
        sleep 0.05
    done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    if [ -n "$PROG_PID" ]; then stop "$PROG_PID"; fi
    if [ -n "$XVFB_PID" ]; then stop "$XVFB_PID"; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '\n' <"$WORK/display")"
sleep 0.5
cp "$SRC/data/default.pl" "$WORK/"

times=() peaks=()
for run in $(seq "$RUNS"); do
    : >"$WORK/stderr"
    start=$(date +%s.%N)
    (cd "$WORK" && GRIDLOOM_TRACE_FIRST_FRAME=1 exec "$BIN" >/dev/null 2>"$WORK/stderr") &
    PROG_PID=$!
    for _ in $(seq 200); do grep -q "first frame" "$WORK/stderr" && break; sleep 0.01; done
    at=$(sed -n 's/.*first frame presented at \([0-9.]*\) s.*/\1/p' "$WORK/stderr")
    [ -n "$at" ] || { echo "run $run: no first frame reported" >&2; exit 1; }
    sleep 0.5
    peak=$(awk '/VmHWM/ { print $2 }' "/proc/$PROG_PID/status")
    stop "$PROG_PID"
    PROG_PID=
    ms=$(awk -v a="$at" -v s="$start" 'BEGIN { printf "%.1f", (a - s) * 1000 }')
    echo "run $run: first frame after $ms ms, peak resident $(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }') MB"
    times+=("$ms") peaks+=("$peak")
    sleep 1
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "start-up to first frame: median $(median "${times[@]}") ms (goal <= 50 ms)"
echo "peak resident memory: median $(awk -v k="$(median "${peaks[@]}")" 'BEGIN { printf "%.1f", k / 1024 }') MB (goal <= 25 MB)"
