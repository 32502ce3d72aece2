#!/usr/bin/env bash
# Recovered work and a map on the command line (as the desktop starts the editor
# for a double-clicked map): paint, wait 2 s, kill -9, start it again with
# level.mp and answer Yes. The map's question comes; No keeps the recovered map,
# and the copy's files stay as the kill left them until a save; Yes (in a second
# round) brings level.mp in, and the recovered copy is kept whole in previous/.
source "$(dirname "$0")/lib.sh"

# level.mp: 8 x 8 cells, tile 1 in plane 1 of cell (2, 2), the rest empty.
python3 - "$WORK/level.mp" <<'PY'
import sys
rec = bytearray(74)
cells = bytearray()
for x in range(8):
    for y in range(8):
        r = bytearray(rec)
        if (x, y) == (2, 2):
            r[0] = 1
        cells += r
open(sys.argv[1], "wb").write(b"V100MAPDATA" + bytes([8, 8]) + cells)
PY
# The copy's files now are those the kill left.
same_as_killed() {
    for f in "$WORK/killed-copy"/*; do
        cmp -s "$f" "$1/$(basename "$f")" || fail "$2: $(basename "$f") is not what the kill left"
    done
}
# The map's question: "Existing Map Data Will Be Lost!  Are You Sure?" (its
# light inner frame at x 121).
wait_for_map_question() { wait_for_pixel 121 241 "$LIGHT"; }

# 1. Paint (5, 5), kill, start with level.mp: Yes, then No to the map's question.
start_map_screen
click_at $(cell 5 5)
click_at $(cell 5 5)
wait_for_pixel $(inside 5 5) "$BLACK"
kill_and_restart_to_question "painting" level.mp
press_key Return # Yes: recover
wait_for_map_question
press_key n
wait_for_pixel 200 30 "$BLIGHT"
expect_pixel $(inside 5 5) "$BLACK" "the recovered cell (5, 5) after No"
expect_pixel $(inside 2 2) "$DARK" "cell (2, 2), level.mp's, after No"
sleep 2 # a copy would be due by now
same_as_killed "$RECOVERY" "after No"

# 2. Paint (6, 6) too, kill, start with level.mp: Yes, Yes.
click_at $(cell 6 6)
click_at $(cell 6 6)
wait_for_pixel $(inside 6 6) "$BLACK"
kill_and_restart_to_question "painting again" level.mp
press_key Return
wait_for_map_question
press_key y
wait_for_pixel 200 30 "$BLIGHT"
wait_for_pixel $(inside 2 2) "$BLACK" # tile 1 (blank) in level.mp's cell (2, 2)
expect_pixel $(inside 5 5) "$DARK" "cell (5, 5) after level.mp came in"
expect_pixel $(inside 6 6) "$DARK" "cell (6, 6) after level.mp came in"
newest=$(ls "$RECOVERY/previous" | tail -n 1)
[ -n "$newest" ] || fail "no copy in previous/ after Yes"
same_as_killed "$RECOVERY/previous/$newest" "the copy set aside"
quit_program
echo "ok"
