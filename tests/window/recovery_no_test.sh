#!/usr/bin/env bash
# The recovery copy answered No: paint a cell, wait 2 s, kill -9 the editor,
# start it again and answer No: nothing is restored and the copy has gone from
# the recovery folder to previous/.
source "$(dirname "$0")/lib.sh"

RECOVERY="$XDG_STATE_HOME/gridloom/recovery"
start_map_screen
click_at $(cell 5 5)
click_at $(cell 5 5)
wait_for_pixel $(inside 5 5) "$BLACK"
sleep 2
# (a machine kept busy by other tests may take a little longer to write it)
for _ in $(seq 50); do [ -s "$RECOVERY/state" ] && break; sleep 0.1; done
[ -s "$RECOVERY/state" ] || fail "no recovery copy 7 s after painting"
kill -9 "$PROG_PID"
wait "$PROG_PID" 2>/dev/null || true
PROG_PID=

GRIDLOOM_SCALE=1 start_program
wait_for_window 320 240
# The question's box (its light inner frame); Esc answers No.
wait_for_pixel 101 241 "$LIGHT"
press_key Escape
wait_for_pixel 200 30 "$BLIGHT"
expect_pixel $(inside 5 5) "$DARK" "cell (5, 5) after No"
[ ! -e "$RECOVERY/state" ] || fail "after No the copy is still in the recovery folder"
n=$(ls "$RECOVERY/previous" 2>/dev/null | wc -l)
[ "$n" -eq 1 ] || fail "previous/ holds $n copies, expected the one declined"
ls "$RECOVERY/previous/"*/state >/dev/null 2>&1 || fail "the declined copy has no state file"
quit_program
echo "ok"
