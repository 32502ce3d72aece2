#!/usr/bin/env bash
# Start-up of the editor with files on its command line, on a private Xvfb: a
# 192 x 192 map with all ten planes painted and a tile list of 255 tiles of
# 32 x 32, from starting the process to its first presented frame, which shows
# them (checked once on a screenshot), and the peak resident memory (VmHWM)
# 1.5 s later, after the recovery copy was taken. Goals: <= 40 ms; <= 25 MB.
# Usage: bench/startup_files.sh [path/to/gridloom] [runs]
BIN=$(realpath "${1:-build/gridloom}")
RUNS=${2:-11}
source "$(dirname "$0")/lib.sh"

make_big_files
sleep 0.5

times=() peaks=()
for run in $(seq "$RUNS"); do
    rm -rf "$XDG_STATE_HOME/gridloom" # no recovery copy of the last run to offer
    : >"$WORK/stderr"
    start=${EPOCHREALTIME/,/.}
    (cd "$WORK" && GRIDLOOM_SCALE=2 GRIDLOOM_TRACE_FIRST_FRAME=1 exec "$BIN" big.mp big.tl >/dev/null 2>"$WORK/stderr") &
    PROG_PID=$!
    for _ in $(seq 300); do grep -q "first frame" "$WORK/stderr" && break; sleep 0.01; done
    at=$(sed -n 's/.*first frame presented at \([0-9.]*\) s.*/\1/p' "$WORK/stderr")
    [ -n "$at" ] || { echo "run $run: no first frame reported: $(cat "$WORK/stderr")" >&2; exit 1; }
    if [ "$run" = 1 ]; then
        # The picture holds the map: view cell (0, 0), at (38, 60) of the
        # 640 x 480 picture (76, 120 at scale 2), shows tile 1 of plane 1,
        # palette index 1 of default.pl.
        sleep 0.3
        xwd -root -silent | convert xwd:- "$WORK/shot.png"
        got=$(convert "$WORK/shot.png" -crop 1x1+76+120 -depth 8 txt:- | sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p')
        want=$(python3 -c 'import sys; p = open(sys.argv[1], "rb").read(); print(",".join(str(((p[11 + k * 256 + 1] & 63) << 2) | ((p[11 + k * 256 + 1] & 63) >> 4)) for k in range(3)))' "$WORK/default.pl")
        [ "$got" = "$want" ] || { echo "the picture does not show tile 1 at cell (0, 0): $got, not $want" >&2; exit 1; }
    fi
    sleep 1.5
    peaks+=("$(peak_kb "$PROG_PID")")
    memory=$(memory_of "$PROG_PID")
    stop "$PROG_PID"
    PROG_PID=
    ms=$(awk -v a="$at" -v s="$start" 'BEGIN { printf "%.1f", (a - s) * 1000 }')
    echo "run $run: first frame after $ms ms; $memory"
    times+=("$ms")
    sleep 0.3
done

echo "start-up with a 192 x 192 x 10 map and 255 tiles to first frame: median $(median "${times[@]}") ms (goal <= 40 ms)"
echo "peak resident memory with the recovery copy: median $(mb "$(median "${peaks[@]}")") MB (goal <= 25 MB)"
