#!/usr/bin/env bash
# The mouse wheel on the map screen with real wheel events (X buttons 4 and 5):
# a notch toward the person scrolls the view down a row, away from the person
# back up; with Shift held, a column.
source "$(dirname "$0")/lib.sh"

start_map_screen

paint_cells "1 1"

xdotool mousemove $(cell 8 6)
sleep 0.1
xdotool click 5
wait_for_pixel $(inside 1 0) "$BLACK"
expect_pixel $(inside 1 1) "$DARK" "the row below after a notch down"
xdotool click 4
wait_for_pixel $(inside 1 1) "$BLACK"
expect_pixel $(inside 1 0) "$DARK" "the row above after a notch up"

xdotool keydown shift
sleep 0.05
xdotool click 5
sleep 0.05
xdotool keyup shift
wait_for_pixel $(inside 0 1) "$BLACK"
expect_pixel $(inside 1 1) "$DARK" "the next column after Shift and a notch down"

quit_program
echo "ok"
