#!/usr/bin/env bash
# CPU of the editor sitting idle on the map screen: starts a private Xvfb and the
# program, waits until the map screen is up and the pointer rests on it, then
# reads the process's CPU time (all its threads, Allegro's own included) from
# /proc over 10 s. Goal: <= 2.5 % of one core.
# Usage: bench/idle_cpu.sh [path/to/gridloom] [seconds]
set -euo pipefail

BIN=$(realpath "${1:-build/gridloom}")
SECONDS_MEASURED=${2:-10}
SRC=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-idle.XXXXXX")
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

cp "$SRC/data/default.pl" "$WORK/"
(cd "$WORK" && exec "$BIN" >/dev/null 2>&1) &
PROG_PID=$!
for _ in $(seq 100); do xdotool search --name Gridloom >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1
xdotool mousemove 700 500 # over the window, as a person's pointer would be
sleep 1

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "$1/stat"; }
declare -A before
for t in /proc/$PROG_PID/task/*; do before[${t##*/}]=$(cpu "$t"); done
total0=$(cpu "/proc/$PROG_PID")
sleep "$SECONDS_MEASURED"
total1=$(cpu "/proc/$PROG_PID")

echo "idle on the map screen, ${SECONDS_MEASURED} s, $(awk '/VmHWM/ { print $2 / 1024 " MB peak" }' "/proc/$PROG_PID/status")"
for t in /proc/$PROG_PID/task/*; do
    id=${t##*/}
    [ -n "${before[$id]:-}" ] || continue
    name=thread
    [ "$id" = "$PROG_PID" ] && name="main loop"
    awk -v d=$(($(cpu "$t") - before[$id])) -v s="$SECONDS_MEASURED" -v hz="$ticks" -v n="$name $id" \
        'BEGIN { printf "  %-20s %5.2f %%\n", n, 100 * d / hz / s }'
done
awk -v d=$((total1 - total0)) -v s="$SECONDS_MEASURED" -v hz="$ticks" \
    'BEGIN { printf "idle CPU: %.2f %% of one core (goal <= 2.5 %%)\n", 100 * d / hz / s }'
