#!/usr/bin/env bash
# Key taps: `xdotool key` sends a key's press and release together, as remote
# desktops and quick fingers do. Each tap acts once: F5 opens the file selector,
# Esc right after closes it, and that Esc does not reach the map screen as well
# (no quit question). Four rounds, as a person tries it.
source "$(dirname "$0")/lib.sh"

start_map_screen

# The file selector's main panel has its black corner at (195, 70); the quit
# question's box its corner at (184, 240). On the map screen both are dark cells.
expect_pixel 195 70 "$DARK" "map screen at (195, 70)"
for round in 1 2 3 4; do
    xdotool key F5
    wait_for_pixel 195 70 "$BLACK"
    xdotool key Escape
    wait_for_pixel 195 70 "$DARK"
    sleep 0.3
    shot
    expect_pixel 195 70 "$DARK" "round $round: the file selector"
    expect_pixel 184 240 "$DARK" "round $round: no quit question"
    running || fail "the program ended in round $round"
done

# A tap of G toggles the gap once: with it off, 32 x 32 cells start at (39, 58)
# and the pixel at (30, 52), the first cell's corner with the gap, is the face.
xdotool key g
wait_for_pixel 30 52 "$MEDIUM"
xdotool key g
wait_for_pixel 30 52 "$DARK"

quit_program
echo "ok"
