#!/usr/bin/env bash
# The window's close button asks the quit question as Esc does on the map
# screen: after it, Enter (Yes) ends the program with status 0.
source "$(dirname "$0")/lib.sh"

start_map_screen
shot
cp "$WORK/shot.png" "$WORK/before.png"

python3 "$(dirname "$0")/wm_close.py" "$(xdotool search --name Gridloom | head -1)"
# The question box changes the picture; wait for that before answering.
for _ in $(seq 50); do
    shot
    changed=$(compare -metric AE "$WORK/before.png" "$WORK/shot.png" null: 2>&1 || true)
    [ "${changed%% *}" != 0 ] && break
    sleep 0.1
done
[ "${changed%% *}" != 0 ] || fail "the close button showed nothing"
running || fail "the close button ended the program without asking"

press_key Return
wait_for_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
echo "ok"
