#!/usr/bin/env bash
# GRIDLOOM_SCALE that is no scale (9, abc) is not passed over in silence: one
# line on stderr names the values it takes and the scale used instead (here 1,
# the largest whole factor that fits Xvfb's 1280 x 1024 with the desktop margin),
# and the window has that size. A valid value says nothing.
source "$(dirname "$0")/lib.sh"

start_xvfb
for value in 9 abc 2; do
    GRIDLOOM_SCALE=$value start_program
    wait_for_window 100 100
    sleep 0.3
    size=$(xdotool search --name Gridloom getwindowgeometry | sed -n 's/.*Geometry: //p')
    if [ "$value" = 2 ]; then
        [ "$size" = 1280x960 ] || fail "GRIDLOOM_SCALE=2: window $size"
        ! grep -q GRIDLOOM_SCALE "$WORK/stderr" || fail "GRIDLOOM_SCALE=2: $(cat "$WORK/stderr")"
    else
        [ "$size" = 640x480 ] || fail "GRIDLOOM_SCALE=$value: window $size"
        want="gridloom: GRIDLOOM_SCALE=\"$value\" ignored: it takes 1, 2, 3 or 4; using scale 1, the largest that fits the desktop"
        [ "$(grep -c GRIDLOOM_SCALE "$WORK/stderr")" = 1 ] && grep -qxF "$want" "$WORK/stderr" ||
            fail "GRIDLOOM_SCALE=$value: stderr was: $(cat "$WORK/stderr")"
    fi
    stop_process "$PROG_PID"
    PROG_PID=
done
echo "ok"
