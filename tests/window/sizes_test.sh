#!/usr/bin/env bash
# The size settings dialog with real input: V opens it, the tile width and
# height are typed as 16, Done closes it, and the map screen shows the 16-pixel
# geometry (pitch 17, first cell at (30, 46)) with the painted cell and the
# current tile at the new size.
source "$(dirname "$0")/lib.sh"

start_map_screen

paint_cells "1 1"

press_key v
wait_for_pixel 200 146 "$MEDIUM" # the dialog's face, over an empty cell
expect_pixel 145 50 "$BLACK" "the dialog's frame"
[ -n "${GRIDLOOM_SHOT:-}" ] && cp "$WORK/shot.png" "$GRIDLOOM_SHOT-dialog.png"

# Click a field, type the number, Enter; then the other field; then Done.
for y in 62 87; do
    click_at 302 "$y"
    sleep 0.3 # the field empties the key buffer when it starts
    press_key 1
    press_key 6
    press_key Return
done
click_at 325 167

# 16 x 16 with the gap: cell (c, r) at (30 + 17c, 46 + 17r).
wait_for_pixel 80 71 "$MEDIUM" # the gap after cell (2, 1), inside a cell before
expect_pixel 72 62 "$MEDIUM" "the gap above cell (2, 1)"
expect_pixel 72 71 "$DARK" "empty cell (2, 1)"
expect_pixel 50 66 "$BLACK" "painted cell (1, 1)"
expect_pixel 46 62 "$LIGHT" "the cursor frame around cell (1, 1)"
# The current-tile panel: the tile, now 16 x 16, at (582, 407).
expect_pixel 597 422 "$BLACK" "the current tile's last pixel"
expect_pixel 598 415 "$MEDIUM" "the panel's face beside the tile"
[ -n "${GRIDLOOM_SHOT:-}" ] && cp "$WORK/shot.png" "$GRIDLOOM_SHOT-map.png"

quit_program
echo "ok"
