#!/usr/bin/env bash
# Start-up of the editor with files on its command line, on a private Xvfb: a
# 192 x 192 map with all ten planes painted and a tile list of 255 tiles of
# 32 x 32, from starting the process to its first presented frame, which shows
# them (checked once on a screenshot). Goal: <= 40 ms.
# Usage: bench/startup_files.sh [path/to/gridloom] [runs]
BIN=$(realpath "${1:-build/gridloom}")
RUNS=${2:-11}
source "$(dirname "$0")/lib.sh"

# The files, made by the formats' own layout: map cell (x, y) plane p holds
# tile (x * 7 + y * 3 + p) % 255 + 1; tile n is filled with palette index n.
python3 - "$WORK" <<'PY'
import sys
d = sys.argv[1]
rec_tail = bytes(range(ord("a"), ord("z") + 1)) + bytes(26) + b"(null)" + bytes(6)
cells = bytearray()
for x in range(192):
    for y in range(192):
        cells += bytes((x * 7 + y * 3 + p) % 255 + 1 for p in range(10)) + rec_tail
open(f"{d}/big.mp", "wb").write(b"V100MAPDATA" + bytes([192, 192]) + cells)
tiles = b"".join(bytes([n]) * (32 * 32) for n in range(1, 256))
open(f"{d}/big.tl", "wb").write(b"V100TILELIST" + bytes([255, 32, 32]) + tiles)
PY
sleep 0.5

times=()
for run in $(seq "$RUNS"); do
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
    sleep 0.3
    stop "$PROG_PID"
    PROG_PID=
    ms=$(awk -v a="$at" -v s="$start" 'BEGIN { printf "%.1f", (a - s) * 1000 }')
    echo "run $run: first frame after $ms ms"
    times+=("$ms")
    sleep 0.3
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "start-up with a 192 x 192 x 10 map and 255 tiles to first frame: median $(median "${times[@]}") ms (goal <= 40 ms)"
