#!/usr/bin/env bash
# The sample content loads as a new user would load it: F5 and the file
# selector's first entry (sample.tl), Yes; F3 and sample.mp, Yes. The map
# screen then shows the sample's grass in plane 1 and, after "]", the house in
# plane 2, in the colours of the files (checked against the bytes of the files).
source "$(dirname "$0")/lib.sh"

start_map_screen
cp "$SRC/data/sample.tl" "$SRC/data/sample.mp" "$WORK/"

# The colour (as the window shows 6-bit components) of pixel (8, 8) of the tile
# that plane p (0-based) holds at map cell (x, y).
sample_colour() {
    python3 - "$SRC/data" "$1" "$2" "$3" <<'PY'
import sys
d, p, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
mp, tl, pl = (open(f"{d}/{n}", "rb").read() for n in ("sample.mp", "sample.tl", "default.pl"))
h = mp[12]
tile = mp[13 + 74 * (x * h + y) + p]
n, w, th = tl[12], tl[13], tl[14]
index = tl[15 + (tile - 1) * w * th + 8 * th + 8]
c = [pl[11 + k * 256 + index] & 63 for k in range(3)]
print(",".join(str((v << 2) | (v >> 4)) for v in c))
PY
}

press_key F5
sleep 0.3
press_key Return
sleep 0.3
press_key Return
sleep 0.3
press_key F3
sleep 0.3
press_key Return
sleep 0.3
press_key Return
wait_for_pixel $(inside 0 0) "$(sample_colour 0 0 0)"
expect_pixel $(inside 3 9) "$(sample_colour 0 3 9)" "plane 1 at cell (3, 9)"
# for a look at the loaded sample: GRIDLOOM_SHOT=path keeps this screenshot
if [ -n "${GRIDLOOM_SHOT:-}" ]; then cp "$WORK/shot.png" "$GRIDLOOM_SHOT"; fi

press_key bracketright
wait_for_pixel $(inside 2 4) "$(sample_colour 1 2 4)"
expect_pixel $(inside 0 0) "$DARK" "empty cell (0, 0) of plane 2"

quit_program
echo "ok"
