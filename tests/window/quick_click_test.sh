#!/usr/bin/env bash
# Clicks whose press and release come at once (a touchpad tap sends them so):
# each still counts. A quick click selects a cell and a second one paints it; a
# quick click on "File" opens its menu.
source "$(dirname "$0")/lib.sh"

start_map_screen

# Tile 1 is all index 0 (black) at start-up; empty cells are dark.
xdotool mousemove $(cell 3 2)
sleep 0.1
xdotool mousedown 1 mouseup 1
sleep 0.3
xdotool mousedown 1 mouseup 1
wait_for_pixel $(inside 3 2) "$BLACK"

# The File menu's first item sits on the map below the menu bar.
shot
before=$(pixel 30 52)
xdotool mousemove 25 31
sleep 0.1
xdotool mousedown 1 mouseup 1
sleep 0.5
shot
[ "$(pixel 30 52)" != "$before" ] || fail "a quick click on File opened no menu"
echo "ok"
