#!/usr/bin/env bash
# The recovery copy answered No: paint a cell, wait 2 s, kill -9 the editor,
# start it again and answer No: nothing is restored and the copy has gone from
# the recovery folder to previous/.
source "$(dirname "$0")/lib.sh"

start_map_screen
paint_cells "5 5"
kill_and_restart_to_question "painting"
# Esc answers No.
press_key Escape
wait_for_pixel 200 30 "$BLIGHT"
expect_pixel $(inside 5 5) "$DARK" "cell (5, 5) after No"
[ ! -e "$RECOVERY/state" ] || fail "after No the copy is still in the recovery folder"
n=$(ls "$RECOVERY/previous" 2>/dev/null | wc -l)
[ "$n" -eq 1 ] || fail "previous/ holds $n copies, expected the one declined"
ls "$RECOVERY/previous/"*/state >/dev/null 2>&1 || fail "the declined copy has no state file"
quit_program
echo "ok"
