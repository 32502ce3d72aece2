#!/usr/bin/env bash
# The map tools with real keys: B fills the whole 64 x 64 plane; R with nothing
# copied says so and stays off; after a copy of a black cell and an empty one,
# R turns random mode on (the window's title says it) and B paints black and
# empty cells; O shows the overview, Esc leaves it, a click in it moves the
# view there, and the overview shows a cell set to zero at its new place.
source "$(dirname "$0")/lib.sh"

start_map_screen

title() { xdotool getwindowname "$(xdotool search --name Gridloom | head -n 1)"; }

# Tile 1 is all index 0 (black) at start-up; empty cells are dark.
press_key b
wait_for_pixel $(inside 17 11) "$BLACK"
expect_pixel $(inside 0 0) "$BLACK" "the selected cell filled"

# R before any copy: the message box (its black outline), Enter closes it.
press_key r
wait_for_pixel 228 240 "$BLACK"
press_key Return
sleep 0.2
[ "$(title)" = "Gridloom" ] || fail "title after R with nothing copied: $(title)"

# The block (0, 0)-(1, 0) with (1, 0) set to zero, copied (Ctrl+Insert).
click_at $(cell 1 0)
press_key z
click_at $(cell 0 0)
xdotool keydown Shift_L
sleep 0.05
click_at $(cell 1 0)
xdotool keyup Shift_L
sleep 0.1
xdotool keydown Control_L
sleep 0.05
press_key Insert
xdotool keyup Control_L
sleep 0.1

press_key r
for _ in $(seq 20); do [ "$(title)" = "Gridloom - Random" ] && break; sleep 0.1; done
[ "$(title)" = "Gridloom - Random" ] || fail "title in random mode: $(title)"
click_at $(cell 5 5) # the block goes: the fill is over the whole plane
press_key b
sleep 0.5
shot
black=$(count_colour 30 52 594 396 "$BLACK")
dark=$(count_colour 30 52 594 396 "$DARK")
[ "$black" -gt 20000 ] || fail "random fill: only $black black pixels"
[ "$dark" -gt 20000 ] || fail "random fill: only $dark dark pixels"
press_key r
for _ in $(seq 20); do [ "$(title)" = "Gridloom" ] && break; sleep 0.1; done
[ "$(title)" = "Gridloom" ] || fail "title after random mode: $(title)"

# The overview of 64 x 64 cells at 6 pixels each from (135, 58); the view's
# 18 x 12 cells framed from (134, 57).
press_key o
wait_for_pixel 134 100 "$LIGHT"
expect_pixel 243 130 "$LIGHT" "the frame's bottom-right corner"
press_key Escape
wait_for_pixel 161 100 "$MEDIUM" # the gap after view column 3: the map screen is back

# A click on cell (40, 40): the view centred there, first column 32, row 35.
press_key o
wait_for_pixel 134 100 "$LIGHT"
click_at $((135 + 40 * 6 + 2)) $((58 + 40 * 6 + 2))
sleep 0.3
# The view's first cell is map cell (31, 34): set it to zero and look again.
click_at $(cell 0 0)
press_key z
press_key o
wait_for_pixel $((135 + 31 * 6 - 1)) $((58 + 34 * 6 + 20)) "$LIGHT" # the frame's left side
expect_pixel $((135 + 31 * 6 + 3)) $((58 + 34 * 6 + 3)) "$DARK" "cell (31, 34) in the overview"
press_key Escape
sleep 0.2

quit_program
echo "ok"
