#!/usr/bin/env bash
# The palette editor with real input: P opens it on index 0, five clicks on the
# red ">" make that colour (5, 0, 0), Done (Esc) and "Yes" keep it, and every
# pixel of index 0 on the map screen shows the new colour at once.
source "$(dirname "$0")/lib.sh"

# Presses held for 100 ms, and each step waits for its effect: a busy machine
# can leave the program without a turn for longer than a short press lasts.

start_map_screen

# The panel's inner light frame, then the preview of index 0 (black).
hold_key p
wait_for_pixel 196 71 "$LIGHT"
expect_pixel 360 95 "$BLACK" "the preview of index 0"

# Red's knob spans 253 + red .. 259 + red on its track: each step uncovers the
# pixel left of it.
for i in 1 2 3 4 5; do
    hold_click 337 227
    wait_for_pixel $((252 + i)) 223 "$MEDIUM"
done
NEW=20,0,0 # red 5 of 63
wait_for_pixel 360 95 "$NEW"
# for a look at the editor: GRIDLOOM_SHOT=path keeps this screenshot
if [ -n "${GRIDLOOM_SHOT:-}" ]; then cp "$WORK/shot.png" "$GRIDLOOM_SHOT"; fi

# Done by Esc; "Keep changes made to the palette?" (its box's inner frame), and
# "Yes" by Enter.
hold_key Escape
wait_for_pixel 173 241 "$LIGHT"
hold_key Return

# The map screen again: the current-tile panel shows tile 1, all index 0, and the
# map view is back where the panel was.
wait_for_pixel 200 30 "$BLIGHT"
wait_for_pixel 574 399 "$NEW"
expect_pixel 300 300 "$DARK" "the map view where the editor was"
N=$(count_colour 574 399 32 32 "$NEW")
[ "$N" = 1024 ] || fail "$N of the tile's 1024 pixels show the new colour"

quit_program
echo "ok"
