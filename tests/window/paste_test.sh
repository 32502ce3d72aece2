#!/usr/bin/env bash
# Copy and paste with real input: paint two cells of a 2 x 2 block, Shift-click
# the block, copy it (Ctrl+Insert), select another cell, paste (Insert): the
# screenshot shows the block's pattern at the new place.
source "$(dirname "$0")/lib.sh"

start_map_screen

# Cells (1, 1) and (2, 2) painted with tile 1 (black); empty cells are dark.
paint_cells "1 1" "2 2"
expect_pixel $(inside 1 1) "$BLACK" "painted cell (1, 1)"
expect_pixel $(inside 2 1) "$DARK" "empty cell (2, 1)"

# Select (1, 1) again, then Shift-click (2, 2): the block (1, 1)-(2, 2).
click_at $(cell 1 1)
xdotool keydown Shift_L
sleep 0.05
click_at $(cell 2 2)
xdotool keyup Shift_L
sleep 0.1

# Copy: Insert with Control held.
xdotool keydown Control_L
sleep 0.05
press_key Insert
xdotool keyup Control_L
sleep 0.1

# Select (6, 4) and paste there.
click_at $(cell 6 4)
press_key Insert

wait_for_pixel $(inside 6 4) "$BLACK"
expect_pixel $(inside 7 5) "$BLACK" "pasted (7, 5)"
expect_pixel $(inside 7 4) "$DARK" "pasted (7, 4)"
expect_pixel $(inside 6 5) "$DARK" "pasted (6, 5)"
expect_pixel $(inside 8 6) "$DARK" "beyond the block"
expect_pixel $(inside 1 1) "$BLACK" "the copied block stays"
expect_pixel $(inside 2 2) "$BLACK" "the copied block stays"

quit_program
echo "ok"
