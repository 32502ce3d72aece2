#!/usr/bin/env bash
# Undo and redo with real keys: paint a cell, highlight a block and paint it
# with Space; Ctrl+Z takes the block's paint back and leaves the block as it is
# (it does not set it to zero), a second Ctrl+Z the cell; Ctrl+Y and
# Ctrl+Shift+Z bring them back; plain Z still sets the block to zero.
source "$(dirname "$0")/lib.sh"

start_map_screen

ctrl_key() { # a key with Control (and maybe Shift) held, as a person presses them
    xdotool keydown Control_L
    [ "${2:-}" = shift ] && xdotool keydown Shift_L
    sleep 0.05
    press_key "$1"
    [ "${2:-}" = shift ] && xdotool keyup Shift_L
    xdotool keyup Control_L
    sleep 0.1
}

# Tile 1 is all index 0 (black) at start-up; empty cells are dark.
click_at $(cell 1 1)
click_at $(cell 1 1)
wait_for_pixel $(inside 1 1) "$BLACK"

# The block (3, 1)-(4, 2), painted with Space.
click_at $(cell 3 1)
xdotool keydown Shift_L
sleep 0.05
click_at $(cell 4 2)
xdotool keyup Shift_L
sleep 0.1
press_key space
wait_for_pixel $(inside 4 2) "$BLACK"

ctrl_key z
wait_for_pixel $(inside 4 2) "$DARK"
expect_pixel $(inside 3 1) "$DARK" "the block's paint undone"
expect_pixel $(inside 1 1) "$BLACK" "the cell painted before stays"
ctrl_key z
wait_for_pixel $(inside 1 1) "$DARK"

ctrl_key y
wait_for_pixel $(inside 1 1) "$BLACK"
expect_pixel $(inside 4 2) "$DARK" "one step redone"
ctrl_key z shift
wait_for_pixel $(inside 4 2) "$BLACK"
expect_pixel $(inside 3 2) "$BLACK" "the block painted again"

# Plain Z: the block set to zero (the block is still highlighted).
press_key z
wait_for_pixel $(inside 4 2) "$DARK"
expect_pixel $(inside 3 1) "$DARK" "the block set to zero"
expect_pixel $(inside 1 1) "$BLACK" "outside the block"

quit_program
echo "ok"
