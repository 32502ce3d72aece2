#!/usr/bin/env bash
# Holding the right button on a scroll button moves the view one column a frame
# for as long as it is held: after a 0.3 s hold on ">" two painted cells have
# left the view (more than one step), yet the view has not run to the map's
# end (the steps keep to the frames), and it stays put once the button is up.
source "$(dirname "$0")/lib.sh"

start_map_screen

paint_cells "0 0" "3 0"

# The ">" scroll button spans (618, 462)-(633, 477).
xdotool mousemove 625 470
sleep 0.1
xdotool mousedown 3
sleep 0.3
xdotool mouseup 3
sleep 0.3
shot
for c in 0 1 2 3; do
    expect_pixel $(inside $c 0) "$DARK" "view cell ($c, 0) after the hold"
done
cp "$WORK/shot.png" "$WORK/after_hold.png"
sleep 0.3
shot
settled=$(compare -metric AE "$WORK/after_hold.png" "$WORK/shot.png" null: 2>&1 || true)
[ "${settled%% *}" = 0 ] || fail "the view kept moving after the button came up"

# Not at the map's end: paint the last whole view cell, and one click on ">"
# still moves it one column to the left.
paint_cells "16 0"
click_at 625 470
wait_for_pixel $(inside 15 0) "$BLACK"
expect_pixel $(inside 16 0) "$DARK" "view cell (16, 0) after one more step"

quit_program
echo "ok"
