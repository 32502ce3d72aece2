#!/usr/bin/env bash
# CPU of the editor sitting idle on the map screen: starts a private Xvfb and the
# program, waits until the map screen is up and the pointer rests on it, then
# reads the CPU time of each of its threads (/proc schedstat, in nanoseconds)
# and their wake-ups (context switches) over 20 s, and counts the threads.
# Goal: <= 0.1 % of one core.
# Usage: bench/idle_cpu.sh [path/to/gridloom] [seconds]
BIN=$(realpath "${1:-build/gridloom}")
SECONDS_MEASURED=${2:-20}
source "$(dirname "$0")/lib.sh"

(cd "$WORK" && exec "$BIN" >/dev/null 2>&1) &
PROG_PID=$!
for _ in $(seq 100); do xdotool search --name Gridloom >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1
xdotool mousemove 700 500 # over the window, as a person's pointer would be
sleep 1

cpu_ns() { awk '{ print $1 }' "$1/schedstat"; }
wakeups() { awk '/ctxt_switches/ { n += $2 } END { print n }' "$1/status"; }
declare -A cpu0 wake0
for t in /proc/$PROG_PID/task/*; do
    cpu0[${t##*/}]=$(cpu_ns "$t")
    wake0[${t##*/}]=$(wakeups "$t")
done
sleep "$SECONDS_MEASURED"

echo "idle on the map screen, ${SECONDS_MEASURED} s," \
    "$(awk '/^Threads/ { print $2 }' "/proc/$PROG_PID/status") thread(s)," \
    "$(awk '/VmHWM/ { printf "%.1f MB peak", $2 / 1024 }' "/proc/$PROG_PID/status")"
total=0
for t in /proc/$PROG_PID/task/*; do
    id=${t##*/}
    [ -n "${cpu0[$id]:-}" ] || continue
    d=$(($(cpu_ns "$t") - cpu0[$id]))
    w=$(($(wakeups "$t") - wake0[$id]))
    total=$((total + d))
    name=thread
    [ "$id" = "$PROG_PID" ] && name="main loop"
    awk -v d="$d" -v w="$w" -v s="$SECONDS_MEASURED" -v n="$name $id" \
        'BEGIN { printf "  %-20s %7.4f %%, %.1f wake-ups a second\n", n, 100 * d / 1e9 / s, w / s }'
done
awk -v d="$total" -v s="$SECONDS_MEASURED" \
    'BEGIN { printf "idle CPU: %.4f %% of one core (goal <= 0.1 %%)\n", 100 * d / 1e9 / s }'
