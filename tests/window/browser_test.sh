#!/usr/bin/env bash
# The tile set browser with real keys: I opens it over the map screen, keypad
# plus with one tile changes nothing, Insert and Enter (Yes) add a blank tile
# after it: the label reads "Current Tile: 2" and the strip shows two tiles.
# Enter (Done) brings the map screen back whole.
source "$(dirname "$0")/lib.sh"

start_map_screen

# 32 x 32 tiles: the window spans y 204..276; the strip's 13 slots start at
# x 86, 36 apart, at y 224, the current tile in slot 5; the label's last digit
# cell at (262, 209). In the 8 x 8 font "1" has 19 pixels and "2" has 25.
slot() { echo "$((86 + 36 * $1 + 16)) 240"; }
digit_pixels() {
    convert "$WORK/shot.png" -crop 8x8+262+209 -fill white +opaque "rgb($BLACK)" \
        -format "%[fx:64 - round(mean*64)]" info:
}

press_key i
wait_for_pixel 80 204 "$BLACK"
expect_pixel $(slot 5) "$BLACK" "tile 1 in the current slot"
expect_pixel $(slot 4) "$DARK" "empty slot before tile 1"
[ "$(digit_pixels)" = 19 ] || fail "the label does not end in 1"

press_key KP_Add
press_key Insert
wait_for_pixel 224 240 "$BLACK" # the corner of "Insert A Blank Tile?"
press_key Return
for _ in $(seq 50); do
    shot
    [ "$(digit_pixels)" = 25 ] && break
    sleep 0.1
done
# for a look at the browser: GRIDLOOM_SHOT=path keeps this screenshot
if [ -n "${GRIDLOOM_SHOT:-}" ]; then cp "$WORK/shot.png" "$GRIDLOOM_SHOT"; fi
[ "$(digit_pixels)" = 25 ] || fail "the label does not read Current Tile: 2"
expect_pixel 224 240 "$DARK" "the question closed over an empty slot"
expect_pixel $(slot 4) "$BLACK" "tile 1 before the current one"
expect_pixel $(slot 5) "$BLACK" "the blank tile 2, current"
expect_pixel $(slot 6) "$DARK" "nothing after tile 2"
expect_pixel 310 210 "$MEDIUM" "window face"

# Done: the map's empty cells where the window was
press_key Return
wait_for_pixel 310 210 "$DARK"
expect_pixel 80 204 "$DARK" "map cell under the window's corner"
expect_pixel 574 399 "$BLACK" "the current-tile panel"

quit_program
echo "ok"
