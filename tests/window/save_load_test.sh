#!/usr/bin/env bash
# Save and load with real input: paint two cells, save the map with F2 by typing
# a name in the file selector, clear it with New Map, load it back with F3: the
# screenshot shows the painted cells again, and the file is on disk.
source "$(dirname "$0")/lib.sh"

start_map_screen

paint_cells "3 2" "10 7"

# F2: the selector opens with "No Files" in its name field (no map files yet).
press_key F2
sleep 0.3
for _ in $(seq 10); do press_key BackSpace; done
for k in l e v e l period m p; do press_key "$k"; done
press_key Return
for _ in $(seq 50); do [ -s "$WORK/level.mp" ] && break; sleep 0.1; done
[ "$(stat -c %s "$WORK/level.mp" 2>/dev/null)" = $((13 + 74 * 64 * 64)) ] ||
    fail "level.mp was not written whole"

# New Map, answered Yes: the painted cells are gone.
sleep 0.3
press_key n
sleep 0.3
press_key Return
wait_for_pixel $(inside 3 2) "$DARK"
expect_pixel $(inside 10 7) "$DARK" "cleared cell (10, 7)"

# F3: the selector lists level.mp first and puts it in the name field; Okay,
# then Yes to "Existing Map Data Will Be Lost!  Are You Sure?".
press_key F3
sleep 0.3
press_key Return
sleep 0.3
press_key Return
wait_for_pixel $(inside 3 2) "$BLACK"
expect_pixel $(inside 10 7) "$BLACK" "loaded cell (10, 7)"
expect_pixel $(inside 4 2) "$DARK" "empty cell (4, 2)"
# for a look at the loaded map: GRIDLOOM_SHOT=path keeps the last screenshot
if [ -n "${GRIDLOOM_SHOT:-}" ]; then cp "$WORK/shot.png" "$GRIDLOOM_SHOT"; fi

quit_program
echo "ok"
