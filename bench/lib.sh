# Shared steps of the benchmark scripts (sourced): a private Xvfb, and stopping
# what was started on exit. Sets SRC, WORK, XVFB_PID, PROG_PID and DISPLAY.
# The server keeps running when its last client leaves (-noreset): else every
# start right after another client ended waits 30-50 ms in its first X calls.
# XVFB_RESET=1 lets it reset, as a harder test of starting.
set -euo pipefail

SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-bench.XXXXXX")
# The program's own state and its home: scratch folders beside WORK, never the
# real home's.
HOMES=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-bench-home.XXXXXX")
mkdir -p "$HOMES/home" "$HOMES/state"
export HOME="$HOMES/home" XDG_STATE_HOME="$HOMES/state"
XVFB_PID= PROG_PID=
stop() { # SIGTERM, then SIGKILL after 2 s
    kill "$1" 2>/dev/null || return 0
    for _ in $(seq 40); do
        [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null || echo Z)" = Z ] && break
        sleep 0.05
    done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    if [ -n "$PROG_PID" ]; then stop "$PROG_PID"; fi
    if [ -n "$XVFB_PID" ]; then stop "$XVFB_PID"; fi
    rm -rf "$WORK" "$HOMES"
}
trap cleanup EXIT

reset_flag=-noreset
[ "${XVFB_RESET:-0}" = 1 ] && reset_flag=
Xvfb -displayfd 3 $reset_flag -screen 0 1920x1080x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=":$(tr -d '\n' <"$WORK/display")"
cp "$SRC/data/default.pl" "$WORK/"
