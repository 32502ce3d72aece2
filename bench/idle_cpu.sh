#!/usr/bin/env bash
# CPU of the editor sitting idle on the map screen: starts a private Xvfb and the
# program, waits until the map screen is up and the pointer rests on it, then
# reads the process's CPU time (all its threads, Allegro's own included) from
# /proc over 10 s. Goal: <= 2.5 % of one core.
# Usage: bench/idle_cpu.sh [path/to/gridloom] [seconds]
BIN=$(realpath "${1:-build/gridloom}")
SECONDS_MEASURED=${2:-10}
source "$(dirname "$0")/lib.sh"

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
