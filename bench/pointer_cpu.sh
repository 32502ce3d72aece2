#!/usr/bin/env bash
# CPU of the editor and the X server together while the pointer moves over the
# map screen ~100 times a second (the way a person sweeps it around), over 10 s:
# every move is a new picture of the pointer. The moves come from one process
# through Xlib (bench/xinput.py), whose own CPU is not counted.
# Goal: <= 10 % of one core. Usage: bench/pointer_cpu.sh [path/to/gridloom] [seconds]
BIN=$(realpath "${1:-build/gridloom}")
SECONDS_MEASURED=${2:-10}
source "$(dirname "$0")/lib.sh"

(cd "$WORK" && exec "$BIN" >/dev/null 2>&1) &
PROG_PID=$!
for _ in $(seq 100); do xdotool search --name Gridloom >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1.5

cpu_ns() { awk '{ n += $1 } END { print n }' /proc/"$1"/task/*/schedstat; }
p0=$(cpu_ns "$PROG_PID") x0=$(cpu_ns "$XVFB_PID")
python3 "$SRC/bench/xinput.py" move "$SECONDS_MEASURED" 100 640 480 200
p1=$(cpu_ns "$PROG_PID") x1=$(cpu_ns "$XVFB_PID")
awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v s="$SECONDS_MEASURED" 'BEGIN {
    printf "pointer moving: program %.2f %%, X server %.2f %%, together %.2f %% of one core (goal <= 10 %%)\n",
        100 * p / 1e9 / s, 100 * x / 1e9 / s, 100 * (p + x) / 1e9 / s }'
