#!/usr/bin/env bash
# At scale 2 the picture is doubled, the pointer is drawn where the X pointer is
# (and nowhere else, leaving no marks when it moves), and a click lands on the
# cell under it: the cursor frame moves to that cell.
source "$(dirname "$0")/lib.sh"

start_xvfb
GRIDLOOM_SCALE=2 start_program
wait_for_window 640 480
wait_for_pixel 400 60 "$BLIGHT"
# The map screen puts the pointer in the middle when it starts; move it after.
xdotool mousemove 1000 700
sleep 0.2
shot

# Cell (0, 0) has its top-left pixel at (30, 52) and the cursor frame around it.
expect_pixel 58 102 "$LIGHT" "cursor frame (doubled)"
expect_pixel 59 103 "$LIGHT" "cursor frame (doubled)"
expect_pixel 80 120 "$DARK" "first cell (doubled)"

# The pointer: the arrow's white is the only white on the map screen.
in_arrow=$(count_colour 996 696 40 40 "$WHITE")
everywhere=$(count_colour 0 0 1280 960 "$WHITE")
[ "$in_arrow" -gt 20 ] || fail "no pointer near 1000,700 ($in_arrow white pixels)"
[ "$in_arrow" -eq "$everywhere" ] || fail "white outside the pointer: $everywhere against $in_arrow"

# Cell (3, 2) spans (129, 118)-(160, 149); click its middle, in window pixels.
click_at 290 268
sleep 0.2
shot
expect_pixel 256 234 "$LIGHT" "cursor frame on the clicked cell"
expect_pixel 58 102 "$MEDIUM" "old cursor frame gone"
in_arrow=$(count_colour 286 264 40 40 "$WHITE")
everywhere=$(count_colour 0 0 1280 960 "$WHITE")
[ "$in_arrow" -gt 20 ] || fail "no pointer near 290,268 after the click"
[ "$in_arrow" -eq "$everywhere" ] || fail "the pointer left marks: $everywhere against $in_arrow"
echo "ok"
