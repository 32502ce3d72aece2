#!/usr/bin/env bash
# The recovery copy with real input and a real kill: paint two cells, change a
# tile and the palette, wait 2 s, kill -9 the editor, start it again and answer
# Yes: the map, tile set and palette saved then equal, byte for byte, those saved
# from the same state by a run that was not killed. The save over those files
# keeps their old bytes in the state folder's replaced/. (No: recovery_no_test.sh.)
source "$(dirname "$0")/lib.sh"

type_name() {
    for _ in $(seq 12); do hold_key BackSpace; done
    for k in "$@"; do hold_key "$k"; done
}
# Waits until the file was written after the marker was touched.
wait_file() {
    for _ in $(seq 50); do [ "$1" -nt "$WORK/marker" ] && return 0; sleep 0.1; done
    fail "$1 was not written"
}

# The same edits in every run: two cells painted, three pixels of tile 1, red
# of index 0 up by five steps.
edit() {
    paint_cells "3 2" "10 7"
    hold_key e
    wait_for_pixel 127 47 "$MEDIUM"
    for p in "0 0" "5 5" "10 3"; do
        set -- $p
        hold_click $((130 + 10 * $1 + 4)) $((50 + 10 * $2 + 4))
    done
    hold_key Return
    sleep 0.3
    hold_key Return
    wait_for_pixel 200 30 "$BLIGHT"
    hold_key p
    wait_for_pixel 196 71 "$LIGHT"
    for i in 1 2 3 4 5; do
        hold_click 337 227
        wait_for_pixel $((252 + i)) 223 "$MEDIUM"
    done
    hold_key Escape
    wait_for_pixel 173 241 "$LIGHT"
    hold_key Return
    wait_for_pixel 200 30 "$BLIGHT"
    wait_for_pixel 575 399 "20,0,0"
}

# Save map, tiles (F2, F4) and the palette (its editor's Save mode) as out.*.
save_all() {
    touch "$WORK/marker"
    sleep 0.05
    hold_key F2
    sleep 0.4
    type_name o u t period m p
    hold_key Return
    wait_file "$WORK/out.mp"
    wait_for_pixel 200 30 "$BLIGHT"
    hold_key F4
    sleep 0.4
    type_name o u t period t l
    hold_key Return
    wait_file "$WORK/out.tl"
    wait_for_pixel 200 30 "$BLIGHT"
    hold_key p
    wait_for_pixel 196 71 "$LIGHT"
    hold_click 330 167
    sleep 0.3
    type_name o u t period p l
    hold_key Return
    wait_file "$WORK/out.pl"
    hold_key Escape
    sleep 0.5
    wait_for_pixel 200 30 "$BLIGHT"
}

# 1. The run that is not killed: edits, saves, a clean quit.
start_map_screen
edit
save_all
quit_program
mkdir "$WORK/ref"
cp "$WORK"/out.mp "$WORK"/out.tl "$WORK"/out.pl "$WORK/ref/"
[ ! -e "$RECOVERY/state" ] || fail "a clean quit left the copy in the recovery folder"

# 2. The same edits, 2 s of rest, kill -9.
GRIDLOOM_SCALE=1 start_program
wait_for_window 320 240
wait_for_pixel 200 30 "$BLIGHT"
edit

# 3. Started again: the question, Yes, and save.
kill_and_restart_to_question "the edits"
hold_key Return
wait_for_pixel 200 30 "$BLIGHT"
wait_for_pixel $(inside 10 7) "20,0,0" # tile 1 in the recovered palette
save_all
for f in out.mp out.tl out.pl; do
    cmp -s "$WORK/$f" "$WORK/ref/$f" || fail "$f after recovery differs from the unkilled run's"
done
# The first run's files were replaced: their old bytes are kept in replaced/.
KEPT="$XDG_STATE_HOME/gridloom/replaced$(realpath "$WORK")"
for f in out.mp out.tl out.pl; do
    kept=$(ls "$KEPT/$f/" 2>/dev/null | head -n 1 || true)
    [ -n "$kept" ] || fail "no kept version of $f"
    cmp -s "$KEPT/$f/$kept" "$WORK/ref/$f" ||
        fail "the kept version of $f is not the replaced file"
done
quit_program

echo "ok"
