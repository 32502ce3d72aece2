#!/usr/bin/env bash
# A file selector in a directory of 20,000 maps keeps up with quick key presses:
# six Down presses, each held 40 ms with 40 ms between them, move the selection
# six entries, and Enter saves the map under the sixth name after the first.
source "$(dirname "$0")/lib.sh"

start_xvfb
seq -f "$WORK/f%05g.mp" 0 19999 | xargs touch
GRIDLOOM_SCALE=1 start_program
wait_for_window 320 240
wait_for_pixel 200 30 "$BLIGHT"

press_key F2
wait_for_pixel 201 96 "$DARK" # the selector's list box
sleep 0.3
for _ in 1 2 3 4 5 6; do
    xdotool keydown Down
    sleep 0.04
    xdotool keyup Down
    sleep 0.04
done
sleep 0.3
press_key Return
for _ in $(seq 50); do [ -s "$WORK/f00006.mp" ] && break; sleep 0.1; done
for n in 00003 00004 00005 00007; do
    [ -s "$WORK/f$n.mp" ] && fail "saved as f$n.mp: a press was lost or doubled"
done
[ "$(stat -c %s "$WORK/f00006.mp" 2>/dev/null)" = $((13 + 74 * 64 * 64)) ] ||
    fail "f00006.mp was not written whole"

quit_program
echo "ok"
