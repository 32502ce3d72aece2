#!/usr/bin/env bash
# Edges mode with real keys: the sample tile set loaded, tile 26 painted on
# cell (3, 3), then tile 27 (the first of the sample's 16-tile edge set)
# current; U shows "Gridloom - Edges 16" in the window's title; B fills the
# empty map around (3, 3), and the filled cells are drawn by the 16-tile rule:
# (1, 1) with all four neighbours (tile 27 + 15), (3, 2) with all but the one
# below (27 + 11); Ctrl+Z takes the whole fill back in one step.
source "$(dirname "$0")/lib.sh"

start_map_screen
cp "$SRC/data/sample.tl" "$WORK/"

# The colour (as the window shows 6-bit components) of pixel (x, y) of tile n.
tile_colour() {
    python3 - "$SRC/data" "$1" "$2" "$3" <<'PY'
import sys
d, n, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
tl, pl = (open(f"{d}/{f}", "rb").read() for f in ("sample.tl", "default.pl"))
w, h = tl[13], tl[14]
index = tl[15 + (n - 1) * w * h + x * h + y]
c = [pl[11 + k * 256 + index] & 63 for k in range(3)]
print(",".join(str((v << 2) | (v >> 4)) for v in c))
PY
}
# The screen point of pixel (x, y) of view cell (c, r).
at() { echo "$((30 + 33 * $1 + $3)) $((52 + 33 * $2 + $4))"; }
title() { xdotool getwindowname "$(xdotool search --name Gridloom | head -n 1)"; }

press_key F5 # Load Tiles: sample.tl is the file selector's first entry
sleep 0.3
press_key Return
sleep 0.3
press_key Return
sleep 0.3
for _ in $(seq 25); do press_key KP_Add; done # tile 26
click_at $(cell 3 3)
click_at $(cell 3 3)
xdotool mousemove 620 300 # off the cells looked at
wait_for_pixel $(at 3 3 16 16) "$(tile_colour 26 16 16)"
press_key KP_Add # tile 27
click_at $(cell 0 0)
xdotool mousemove 620 300

press_key u
for _ in $(seq 20); do [ "$(title)" = "Gridloom - Edges 16" ] && break; sleep 0.05; done
[ "$(title)" = "Gridloom - Edges 16" ] || fail "the title is '$(title)' after U"

press_key b
wait_for_pixel $(at 1 1 16 16) "$(tile_colour 42 16 16)"
expect_pixel $(at 3 2 16 30) "$(tile_colour 38 16 30)" "cell (3, 2): the shore below it"
expect_pixel $(at 3 3 16 16) "$(tile_colour 26 16 16)" "the cell the fill went around"
# for a look at the fill: GRIDLOOM_SHOT=path keeps this screenshot
if [ -n "${GRIDLOOM_SHOT:-}" ]; then cp "$WORK/shot.png" "$GRIDLOOM_SHOT"; fi

xdotool keydown Control_L
sleep 0.05
press_key z
xdotool keyup Control_L
wait_for_pixel $(inside 1 1) "$DARK"
expect_pixel $(at 3 2 16 30) "$DARK" "cell (3, 2) empty again"
expect_pixel $(at 3 3 16 16) "$(tile_colour 26 16 16)" "the paint before the fill stays"

quit_program
echo "ok"
