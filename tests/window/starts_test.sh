#!/usr/bin/env bash
# The program starts on a display: the map screen is laid out and coloured as it
# should be, and Esc then Enter (the quit question, Yes) ends it with status 0.
source "$(dirname "$0")/lib.sh"

start_map_screen

expect_pixel 1 1 "$BLIGHT" "background"
expect_pixel 30 12 "$MEDIUM" "title bar face"
expect_pixel 2 2 "$BLACK" "title bar frame"
expect_pixel 20 40 "$BLACK" "map panel frame"
expect_pixel 40 60 "$DARK" "first empty cell"
expect_pixel 29 51 "$LIGHT" "cursor frame around the first cell"
expect_pixel 95 100 "$MEDIUM" "gap between cells"
expect_pixel 300 465 "$BLIGHT" "status line background"
light=$(count_colour 48 468 543 12 "$LIGHT")
[ "$light" -gt 200 ] || fail "status text: $light light pixels"
[ "$(count_colour 0 0 640 480 "$LIGHT")" -gt 0 ] || fail "no light pixels at all"
expect_pixel 700 300 "$BLACK" "outside the 640 x 480 window"

quit_program
echo "ok"
