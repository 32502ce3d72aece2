#!/usr/bin/env bash
# Time from a key to the changed picture on the screen: on the map screen
# at scale 1, Right and Left in turn move the cursor frame, and bench/xinput.py
# sends each press through XTest and reads the frame's pixel back from the
# X server until it changes, timed from the key's release (the map screen acts
# on a key when it comes up). Each press comes after half a second of idling.
# Usage: bench/key_latency.sh [path/to/gridloom] [presses]
BIN=$(realpath "${1:-build/gridloom}")
PRESSES=${2:-40}
source "$(dirname "$0")/lib.sh"

(cd "$WORK" && GRIDLOOM_SCALE=1 exec "$BIN" >/dev/null 2>&1) &
PROG_PID=$!
for _ in $(seq 100); do xdotool search --name Gridloom >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1
python3 "$SRC/bench/xinput.py" keylatency "$PRESSES"
