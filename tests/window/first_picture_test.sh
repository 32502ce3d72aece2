#!/usr/bin/env bash
# The first picture with files on the command line: `gridloom big.mp big.tl`
# (192 x 192 cells in ten planes, 255 tiles) is not seen before it shows them.
# A probe waits for the window to become visible and for the X server to have
# drawn into it (the window's bottom-left pixel, blue screen background, no
# longer black: the picture's last row is in), and reads a pixel of the map from
# the same moment: it already shows tile 1 of big.tl (palette index 1), not an
# empty map. Three starts.
source "$(dirname "$0")/lib.sh"
PROBE="$(dirname "$BIN")/first_picture_probe"
[ -x "$PROBE" ] || fail "no probe at $PROBE"

python3 - "$WORK" <<'PY'
import sys
d = sys.argv[1]
cells = bytearray()
for x in range(192):
    for y in range(192):
        cells += bytes((x * 7 + y * 3 + p) % 255 + 1 for p in range(10)) + bytes(64)
open(f"{d}/big.mp", "wb").write(b"V100MAPDATA" + bytes([192, 192]) + cells)
tiles = b"".join(bytes([n]) * (32 * 32) for n in range(1, 256))
open(f"{d}/big.tl", "wb").write(b"V100TILELIST" + bytes([255, 32, 32]) + tiles)
PY
cp "$SRC/data/default.pl" "$WORK/"
# Palette index 1 of default.pl as the window shows it (6-bit components to 8).
want=$(python3 -c 'import sys; p = open(sys.argv[1], "rb").read(); print(",".join(str(((p[11 + k * 256 + 1] & 63) << 2) | ((p[11 + k * 256 + 1] & 63) >> 4)) for k in range(3)))' "$WORK/default.pl")

start_xvfb
for run in 1 2 3; do
    "$PROBE" $(inside 0 0) 2 2 478 >"$WORK/probe" &
    probe=$!
    sleep 0.05
    GRIDLOOM_SCALE=1 start_program big.mp big.tl
    wait "$probe" || fail "run $run: the probe saw no window"
    got=$(cat "$WORK/probe")
    [ "$got" = "$want" ] || fail "run $run: the first picture seen shows $got at cell (0, 0), not tile 1 ($want)"
    stop_process "$PROG_PID"
    PROG_PID=
done
echo "ok"
