#!/usr/bin/env bash
# The tile image editor with real input: E opens it on the current tile, three
# clicks paint three pixels in the left button's colour, Done and Yes keep them,
# and the map screen's current-tile panel shows them.
source "$(dirname "$0")/lib.sh"

start_map_screen

# Tile 1 is all index 0 (black) at start-up; the editor's grid panel is raised.
press_key e
wait_for_pixel 127 47 "$MEDIUM"
expect_pixel 135 55 "$BLACK" "grid cell (0, 0) before painting"

# 32 x 32 tiles: grid cell (x, y) covers (130 + 10x, 50 + 10y) and the next nine
# pixels each way. The left button paints index 15.
for p in "0 0" "5 5" "10 3"; do
    set -- $p
    click_at $((130 + 10 * $1 + 4)) $((50 + 10 * $2 + 4))
done
sleep 0.3
shot
PAINT=$(pixel 136 56)
[ "$PAINT" != "$BLACK" ] || fail "the painted cell (0, 0) is still black"
expect_pixel 186 106 "$PAINT" "grid cell (5, 5)"
expect_pixel 237 87 "$PAINT" "grid cell (10, 3)"
expect_pixel 145 55 "$BLACK" "grid cell (1, 0)"
# for a look at the editor: GRIDLOOM_SHOT=path keeps this screenshot
if [ -n "${GRIDLOOM_SHOT:-}" ]; then cp "$WORK/shot.png" "$GRIDLOOM_SHOT"; fi

# Done (Enter), then "Yes" (Enter) to "Keep changes made to image?".
press_key Return
sleep 0.3
press_key Return

# The map screen again: the panel draws the tile 1:1 with its top-left at (574, 399).
wait_for_pixel 200 30 "$BLIGHT"
wait_for_pixel 574 399 "$PAINT"
expect_pixel 579 404 "$PAINT" "panel pixel (5, 5)"
expect_pixel 584 402 "$PAINT" "panel pixel (10, 3)"
expect_pixel 575 399 "$BLACK" "panel pixel (1, 0)"
expect_pixel 300 300 "$DARK" "the map view where the editor was"

quit_program
echo "ok"
