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

# The big files of the start-up and memory benchmarks, in $WORK, made by the
# formats' own layout: big.mp, 192 x 192 cells with all ten planes painted
# (cell (x, y) plane p holds tile (x * 7 + y * 3 + p) % 255 + 1), and big.tl,
# 255 tiles of 32 x 32, tile n filled with palette index n.
make_big_files() {
    python3 - "$WORK" <<'PY'
import sys
d = sys.argv[1]
rec_tail = bytes(range(ord("a"), ord("z") + 1)) + bytes(26) + b"(null)" + bytes(6)
cells = bytearray()
for x in range(192):
    for y in range(192):
        cells += bytes((x * 7 + y * 3 + p) % 255 + 1 for p in range(10)) + rec_tail
open(f"{d}/big.mp", "wb").write(b"V100MAPDATA" + bytes([192, 192]) + cells)
tiles = b"".join(bytes([n]) * (32 * 32) for n in range(1, 256))
open(f"{d}/big.tl", "wb").write(b"V100TILELIST" + bytes([255, 32, 32]) + tiles)
PY
}

# "peak P MB, resident R MB" of a running process (VmHWM, VmRSS).
memory_of() {
    awk '/VmHWM/ { h = $2 } /VmRSS/ { r = $2 } END { printf "peak %.1f MB, resident %.1f MB", h / 1024, r / 1024 }' "/proc/$1/status"
}
peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
