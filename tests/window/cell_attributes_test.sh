#!/usr/bin/env bash
# The cell attribute editor with real input: A opens it on the selected cell,
# Space sets flag 1, a value is typed into its field, Done closes it, and the
# map saved with F2 holds the flag and the value in that cell's record.
source "$(dirname "$0")/lib.sh"

start_map_screen

# Cell (2, 1) selected, then A: the editor's window shows its face colour.
click_at $(cell 2 1)
press_key a
wait_for_pixel 440 205 "$MEDIUM"
press_key space
# Value #1: click its field, type, Enter (held as a person holds it: the editor
# must stay open after the entry).
click_at 280 187
wait_for_pixel 251 181 "$DARK" # the field is sunken while it takes digits
for k in 4 2; do press_key "$k"; done
xdotool keydown Return
sleep 0.25
xdotool keyup Return
sleep 0.2
shot
expect_pixel 440 205 "$MEDIUM" "editor after the held Enter"
click_at 185 152
wait_for_pixel 440 205 "$DARK"

# F2 and a name typed over "No Files".
press_key F2
wait_for_pixel 372 130 "$MEDIUM" # the file selector's side panel
for _ in $(seq 10); do press_key BackSpace; done
for k in c e l l s period m p; do press_key "$k"; done
press_key Return
for _ in $(seq 50); do [ -s "$WORK/cells.mp" ] && break; sleep 0.1; done
[ "$(stat -c %s "$WORK/cells.mp" 2>/dev/null)" = $((13 + 74 * 64 * 64)) ] ||
    fail "cells.mp was not written whole"

# Cell (2, 1) is record 2 * 64 + 1: its flags at byte 10, its values at 36.
rec=$((13 + 74 * (2 * 64 + 1)))
byte() { od -An -tu1 -j "$1" -N1 "$WORK/cells.mp" | tr -d ' '; }
[ "$(byte $((rec + 10)))" = 65 ] || fail "flag 1 is $(byte $((rec + 10))), expected 65 ('A')"
[ "$(byte $((rec + 11)))" = 98 ] || fail "flag 2 is $(byte $((rec + 11))), expected 98 ('b')"
[ "$(byte $((rec + 36)))" = 42 ] || fail "value 1 is $(byte $((rec + 36))), expected 42"
other=$((13 + 74 * (2 * 64 + 2)))
[ "$(byte $((other + 10)))" = 97 ] || fail "the next cell's flag 1 changed"

quit_program
echo "ok"
