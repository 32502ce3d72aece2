#!/usr/bin/env bash
# Starts the editor again and again, two at a time, on a private Xvfb that is
# allowed to reset whenever its last client leaves (the hardest case: a start
# can meet the server in the middle of its reset), with another X client
# starting and ending beside each pair. A start counts when the program
# presents its first frame; a program that ends before that has failed (its
# output is shown). Each is killed once it is up. Goal: every start.
# Usage: bench/starts.sh [path/to/gridloom] [starts]
BIN=$(realpath "${1:-build/gridloom}")
STARTS=${2:-500}
XVFB_RESET=1
source "$(dirname "$0")/lib.sh"
sleep 0.5

ok=0 failed=0
declare -a pids
for round in $(seq $((STARTS / 2))); do
    for i in 0 1; do
        : >"$WORK/err$i"
        (cd "$WORK" && GRIDLOOM_TRACE_FIRST_FRAME=1 exec "$BIN" >"$WORK/out$i" 2>"$WORK/err$i") &
        pids[$i]=$!
    done
    xdpyinfo >/dev/null 2>&1 || true
    for i in 0 1; do
        up=
        for _ in $(seq 300); do
            if grep -q "first frame" "$WORK/err$i"; then up=1; break; fi
            [ -d "/proc/${pids[$i]}" ] && [ "$(awk '{ print $3 }' "/proc/${pids[$i]}/stat" 2>/dev/null)" != Z ] || break
            sleep 0.01
        done
        if [ -n "$up" ]; then
            ok=$((ok + 1))
        else
            failed=$((failed + 1))
            echo "start $((2 * round - 1 + i)) failed: $(cat "$WORK/out$i" "$WORK/err$i" | head -3)"
        fi
    done
    # Ended hard: what is measured here is the start, and a program killed in
    # the middle of its X calls is one more client leaving at an odd moment.
    for i in 0 1; do kill -9 "${pids[$i]}" 2>/dev/null || true; done
    for i in 0 1; do wait "${pids[$i]}" 2>/dev/null || true; done
done
echo "starts: $ok of $((ok + failed)) opened their window and showed the map screen (goal: all)"
