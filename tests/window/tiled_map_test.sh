#!/usr/bin/env bash
# A Tiled map on the command line: the sample exported to TMX by
# gridloom-convert (beside the program) and given to the editor, which shows
# its grass in plane 1 and its house in plane 2 in the sample's colours, and
# writes nothing beside the TMX (the map's name is town.mp, not yet saved).
source "$(dirname "$0")/lib.sh"

CONVERT=$(dirname "$BIN")/gridloom-convert
[ -x "$CONVERT" ] || fail "no gridloom-convert beside $BIN"
cp "$SRC/data/sample.tl" "$SRC/data/sample.mp" "$SRC/data/default.pl" "$WORK/"
mkdir "$WORK/tiled"
"$CONVERT" export "$WORK/sample.mp" "$WORK/sample.tl" "$WORK/default.pl" \
    -o "$WORK/tiled/town.tmx" >/dev/null || fail "the export failed"
before=$(ls "$WORK/tiled")

# The colour (as the window shows 6-bit components) of pixel (8, 8) of the tile
# that plane p (0-based) holds at map cell (x, y).
sample_colour() {
    python3 - "$SRC/data" "$1" "$2" "$3" <<'PY'
import sys
d, p, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
mp, tl, pl = (open(f"{d}/{n}", "rb").read() for n in ("sample.mp", "sample.tl", "default.pl"))
h = mp[12]
tile = mp[13 + 74 * (x * h + y) + p]
n, w, th = tl[12], tl[13], tl[14]
index = tl[15 + (tile - 1) * w * th + 8 * th + 8]
c = [pl[11 + k * 256 + index] & 63 for k in range(3)]
print(",".join(str((v << 2) | (v >> 4)) for v in c))
PY
}

start_xvfb
(cd "$WORK" && GRIDLOOM_SCALE=1 exec "$BIN" tiled/town.tmx >"$WORK/stdout" 2>"$WORK/stderr") &
PROG_PID=$!
wait_for_window 320 240
wait_for_pixel $(inside 0 0) "$(sample_colour 0 0 0)"
expect_pixel $(inside 3 9) "$(sample_colour 0 3 9)" "plane 1 at cell (3, 9)"
press_key bracketright
wait_for_pixel $(inside 2 4) "$(sample_colour 1 2 4)"
expect_pixel $(inside 0 0) "$DARK" "empty cell (0, 0) of plane 2"
[ ! -s "$WORK/stderr" ] || fail "stderr: $(cat "$WORK/stderr")"

quit_program
[ "$(ls "$WORK/tiled")" = "$before" ] || fail "files beside the TMX changed: $(ls "$WORK/tiled")"
echo "ok"
