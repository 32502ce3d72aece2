# Shared steps of the window tests (sourced by tests/window/*_test.sh): a private
# Xvfb, the program in a scratch directory, screenshots, pixel reads and key
# presses held as a person would. Everything started here is stopped on exit.

set -euo pipefail

# The interface colours as the window shows them (6-bit components scaled to 8).
BLIGHT=0,0,211 MEDIUM=130,130,130 DARK=48,48,48 LIGHT=211,211,211 BLACK=0,0,0 WHITE=255,255,255

BIN=$(realpath "$1")
SRC=$(realpath "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-window.XXXXXX")
# The program's own state (the recovery copy, replaced files) and its home are
# scratch folders beside WORK (not in it: the file lists would show them), never
# the real home's ~/.local/state.
HOMES=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-window-home.XXXXXX")
mkdir -p "$HOMES/home" "$HOMES/state"
export HOME="$HOMES/home" XDG_STATE_HOME="$HOMES/state"
XVFB_PID=
PROG_PID=

# Ends a process of ours: SIGTERM, and SIGKILL if it is still there after 2 s
# (Allegro's own SIGTERM handler can hang while its threads shut down).
stop_process() {
    kill "$1" 2>/dev/null || return 0
    local state
    for _ in $(seq 40); do
        state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || break
        [ "$state" = Z ] && break
        sleep 0.05
    done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

cleanup() {
    if [ -n "$PROG_PID" ]; then stop_process "$PROG_PID"; fi
    if [ -n "$XVFB_PID" ]; then stop_process "$XVFB_PID"; fi
    rm -rf "$WORK" "$HOMES"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$WORK/stderr" ]; then
        echo "the program's last words:" >&2
        tail -n 40 "$WORK/stderr" >&2
    fi
    if [ -f "$WORK/shot.png" ]; then
        cp "$WORK/shot.png" "${TMPDIR:-/tmp}/gridloom-window-failed.png"
        echo "last screenshot kept as ${TMPDIR:-/tmp}/gridloom-window-failed.png" >&2
    fi
    exit 1
}

# Starts Xvfb on a display number it picks itself (-displayfd: no races between
# tests running side by side) and waits until it answers. -noreset: the server
# stays as it is when its last client leaves (else the next one waits for the
# reset in its first X calls).
start_xvfb() {
    local fdfile="$WORK/display"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        if [ -s "$fdfile" ]; then
            export DISPLAY=":$(tr -d '\n' <"$fdfile")"
            if xdpyinfo >/dev/null 2>&1; then return 0; fi
        fi
        sleep 0.05
    done
    fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
}

# Runs the program in the scratch directory with the default palette beside it,
# with the arguments given. Output goes to $WORK/stdout and $WORK/stderr.
start_program() {
    cp "$SRC/data/default.pl" "$WORK/"
    (cd "$WORK" && exec "$BIN" "$@" >"$WORK/stdout" 2>"$WORK/stderr") &
    PROG_PID=$!
}

# Waits for the window named Gridloom, then moves the pointer into it once: with
# no window manager, keys reach a window only while the pointer is over it.
wait_for_window() {
    for _ in $(seq 100); do
        if xdotool search --name Gridloom >/dev/null 2>&1; then
            xdotool mousemove "${1:-320}" "${2:-240}"
            return 0
        fi
        running || fail "the program ended before its window appeared: $(cat "$WORK/stdout")"
        sleep 0.05
    done
    fail "no window named Gridloom"
}

# True while the program runs (an ended child stays a zombie until waited for).
running() {
    local state
    state=$(awk '{ print $3 }' "/proc/$PROG_PID/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

shot() {
    xwd -root -silent | convert xwd:- "$WORK/shot.png"
}

# Prints "r,g,b" of the pixel at x, y of the last screenshot.
pixel() {
    convert "$WORK/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- |
        sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# Takes screenshots until the pixel at x, y is r,g,b (the picture is presented
# some frames after the window appears); fails after ~5 s.
wait_for_pixel() {
    for _ in $(seq 50); do
        shot
        if [ "$(pixel "$1" "$2")" = "$3" ]; then return 0; fi
        sleep 0.1
    done
    fail "pixel $1,$2 is $(pixel "$1" "$2"), expected $3"
}

expect_pixel() {
    local got
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || fail "${4:-pixel} at $1,$2 is $got, expected $3"
}

# Number of pixels of colour r,g,b in the w x h area at x, y.
count_colour() {
    convert "$WORK/shot.png" -crop "$3x$4+$1+$2" -fill black +opaque "rgb($5)" \
        -fill white -opaque "rgb($5)" -format "%[fx:round(mean*w*h)]" info:
}

# A key pressed and held for 50 ms (X input reaches the program every ~10 ms).
press_key() {
    xdotool keydown "$1"
    sleep 0.05
    xdotool keyup "$1"
    sleep 0.1
}

# A key and a click held 0.1 s, for screens that read the held state over
# several passes (the palette editor's buttons, the tile image editor's grid).
hold_key() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
    sleep 0.1
}
hold_click() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.1
}

click_at() {
    xdotool mousemove "$1" "$2"
    sleep 0.1
    xdotool mousedown "${3:-1}"
    sleep 0.05
    xdotool mouseup "${3:-1}"
    sleep 0.1
}

# Waits up to ~5 s for the program to end and sets EXIT_STATUS.
EXIT_STATUS=
wait_for_exit() {
    for _ in $(seq 100); do
        if ! running; then
            EXIT_STATUS=0
            wait "$PROG_PID" || EXIT_STATUS=$?
            PROG_PID=
            return 0
        fi
        sleep 0.05
    done
    fail "the program did not end"
}

# Esc, then Enter for "Yes": the program must end with status 0.
quit_program() {
    press_key Escape
    sleep 0.3
    press_key Return
    wait_for_exit
    [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
}

# The map screen at scale 1 with 32 x 32 tiles and the gap: view cell (c, r) has
# its top-left pixel at (30 + 33c, 52 + 33r). cell: its middle; inside: a point
# clear of any frame.
cell() { echo "$((30 + 33 * $1 + 16)) $((52 + 33 * $2 + 16))"; }
inside() { echo "$((30 + 33 * $1 + 8)) $((52 + 33 * $2 + 8))"; }

# Paints cells (each given as "column row") with tile 1, which is all index 0
# (black) at start-up: a click selects a cell, a second paints it. Waits until
# the last one shows black.
paint_cells() {
    local c
    for c in "$@"; do
        click_at $(cell $c)
        click_at $(cell $c)
    done
    wait_for_pixel $(inside ${!#}) "$BLACK"
}

# Xvfb and the program at scale 1, waiting until the map screen is shown.
start_map_screen() {
    start_xvfb
    GRIDLOOM_SCALE=1 start_program
    wait_for_window 320 240
    wait_for_pixel 200 30 "$BLIGHT"
}

# The editor's recovery folder under the scratch state folder.
RECOVERY="$XDG_STATE_HOME/gridloom/recovery"

# After edits: 2 s of rest, then (once the recovery copy is there) kill -9 the
# editor and start it again, up to the start-up question's box (its light inner
# frame). $1 names the edits for the failure message; further arguments go to
# the editor. The copy as the kill left it (its state and part files) is kept
# in $WORK/killed-copy/.
kill_and_restart_to_question() {
    local edits=$1
    shift
    sleep 2
    # (a machine kept busy by other tests may take a little longer to write it)
    for _ in $(seq 50); do [ -s "$RECOVERY/state" ] && break; sleep 0.1; done
    [ -s "$RECOVERY/state" ] || fail "no recovery copy 7 s after $edits"
    kill -9 "$PROG_PID"
    wait "$PROG_PID" 2>/dev/null || true
    PROG_PID=
    rm -rf "$WORK/killed-copy"
    mkdir "$WORK/killed-copy"
    cp "$RECOVERY/state" "$RECOVERY"/*.rec "$WORK/killed-copy/"
    GRIDLOOM_SCALE=1 start_program "$@"
    wait_for_window 320 240
    wait_for_pixel 101 241 "$LIGHT"
}
