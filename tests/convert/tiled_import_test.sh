#!/usr/bin/env bash
# Maps written by Tiled itself come in as Tiled draws them. Usage:
#   tiled_import_test.sh GRIDLOOM_CONVERT SOURCE_DIR
# From the sample map, variants are made (flipped tiles; base64 data plain and
# zlib, gzip and zstd compressed; an infinite map of chunks; a sheet with
# margin and spacing and a trans colour, in true colour; an image collection),
# each saved again by `tiled --export-map` as TMX and as JSON. Each of those,
# through import-map and render, must equal tmxrasterizer's picture of it:
# pixel for pixel where the colours were kept, within the mean colour error
# the import reports where they were reduced. Skipped (status 77) without Tiled.
set -euo pipefail
convert=$1 src=$2
if ! command -v tiled >/dev/null 2>&1 || ! command -v tmxrasterizer >/dev/null 2>&1 ||
  ! command -v zstd >/dev/null 2>&1; then
  echo "tiled (or zstd, which makes its zstd input) is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work" # Qt wants its runtime directory private
mkdir -p "$work/home" "$work/state"
export HOME="$work/home" XDG_STATE_HOME="$work/state"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
cp "$src/data/sample.mp" "$src/data/sample.tl" "$src/data/default.pl" "$work/"
cd "$work"
"$convert" export sample.mp sample.tl default.pl --to tmx -o base.tmx >/dev/null

# Tiles of the sheet one by one, and a sheet of them with a 1-pixel magenta
# border each (margin 1, spacing 2), in true colour.
count=$(sed -n 's/.*tilecount="\([0-9]*\)".*/\1/p' sample.tsx)
convert sample.png -crop 32x32 +repage +adjoin PNG24:tile-%02d.png
tiles=()
for i in $(seq 0 $((count - 1))); do tiles+=("$(printf 'tile-%02d.png' "$i")"); done
montage "${tiles[@]}" -tile 8x -geometry 32x32+1+1 -background '#ff00ff' PNG24:spaced.png

python3 - "$count" <<'PY'
import base64, gzip, re, subprocess, sys, zlib
count = int(sys.argv[1])
base = open("base.tmx").read()
w = int(re.search(r'<map[^>]* width="(\d+)"', base).group(1))
h = int(re.search(r'<map[^>]* height="(\d+)"', base).group(1))
layers = re.findall(r'(<layer [^>]*>\s*<data encoding="csv">(.*?)</data>\s*</layer>)', base, re.S)

def gids(text):
    return [int(v) for v in text.replace("\n", "").split(",") if v.strip()]

def with_layers(make):
    s = base
    for whole, text in layers:
        s = s.replace(whole, make(whole, gids(text)), 1)
    return s

def packed(g, how):
    raw = b"".join(v.to_bytes(4, "little") for v in g)
    if how == "zlib":
        raw = zlib.compress(raw)
    elif how == "gzip":
        raw = gzip.compress(raw)
    elif how == "zstd":
        raw = subprocess.run(["zstd", "-q", "-c"], input=raw, capture_output=True, check=True).stdout
    return base64.b64encode(raw).decode()

def data_of(whole, body, attrs):
    head = whole[: whole.index("<data")]
    return head + "<data " + attrs + ">" + body + "</data>\n </layer>"

# Flips: every combination of the three bits over the first layer's cells.
flips = [0, 0x80000000, 0x40000000, 0x20000000, 0xA0000000, 0x60000000, 0xC0000000, 0xE0000000]
first = [True]
def flipped(whole, g):
    if first[0]:
        first[0] = False
        g = [v | flips[i % 8] if v else 0 for i, v in enumerate(g)]
    return data_of(whole, ",".join(map(str, g)), 'encoding="csv"')
open("flips.tmx", "w").write(with_layers(flipped))

for how in ["", "zlib", "gzip", "zstd"]:
    attrs = 'encoding="base64"' + (' compression="%s"' % how if how else "")
    open("base64%s.tmx" % ("-" + how if how else ""), "w").write(
        with_layers(lambda whole, g: data_of(whole, packed(g, how), attrs)))

# Infinite: chunks of 16 x 16 from -16, -16 (the map shifted up and left).
def chunked(whole, g):
    body = ""
    for cy in range(0, h, 16):
        for cx in range(0, w, 16):
            cw, ch = min(16, w - cx), min(16, h - cy)
            rows = [",".join(str(g[(cy + y) * w + cx + x]) for x in range(cw)) for y in range(ch)]
            body += '<chunk x="%d" y="%d" width="%d" height="%d">%s</chunk>' % (
                cx - 16, cy - 16, cw, ch, ",".join(rows))
    return data_of(whole, body, 'encoding="csv"')
inf = with_layers(chunked).replace('infinite="0"', 'infinite="1"')
# The cell objects move with the map.
inf = re.sub(r'<object id="(\d+)" x="(\d+)" y="(\d+)"',
             lambda m: '<object id="%s" x="%d" y="%d"' % (m.group(1), int(m.group(2)) - 512, int(m.group(3)) - 512), inf)
open("infinite.tmx", "w").write(inf)

spaced = ('<?xml version="1.0" encoding="UTF-8"?>\n<tileset version="1.8" name="spaced" '
          'tilewidth="32" tileheight="32" tilecount="%d" columns="8" margin="1" spacing="2">'
          '<image source="spaced.png" trans="ff00ff"/></tileset>\n' % count)
open("spaced.tsx", "w").write(spaced)
open("spaced.tmx", "w").write(base.replace('source="sample.tsx"', 'source="spaced.tsx"'))

coll = ('<?xml version="1.0" encoding="UTF-8"?>\n<tileset version="1.8" name="coll" '
        'tilewidth="32" tileheight="32" tilecount="%d" columns="0">' % count)
for i in range(count):
    coll += '<tile id="%d"><image width="32" height="32" source="tile-%02d.png"/></tile>' % (i, i)
open("coll.tsx", "w").write(coll + "</tileset>\n")
open("collection.tmx", "w").write(base.replace('source="sample.tsx"', 'source="coll.tsx"'))
PY

status=0
check() { # name of a map Tiled wrote; kept (0) or reduced (1) colours
  local map=$1 reduced=$2 stem=${1%.*}
  local report
  if ! report=$("$convert" import-map "$map" 2>&1); then
    echo "FAIL $map: $report"
    status=1
    return
  fi
  "$convert" render "$stem.mp" "$stem.tl" "$stem.pl" -o "$stem-ours.png" >/dev/null
  convert "$stem-ours.png" -background black -flatten PNG24:"$stem-a.png"
  convert "$stem-tiled.png" -background black -flatten PNG24:"$stem-b.png"
  local mae err
  mae=$(compare -metric MAE "$stem-a.png" "$stem-b.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/')
  err=$(sed -n 's/.*mean error \([0-9.]*\).*/\1/p' <<<"$report")
  err=${err:-0}
  # The mean absolute difference a component is at most the mean RGB distance;
  # the map's cells weigh the tiles' errors unevenly, so twice it (and 1) is allowed.
  if awk -v m="$mae" -v e="$err" -v r="$reduced" 'BEGIN { d = m * 255; exit !(r ? d <= 2 * e + 1 : d == 0) }'; then
    echo "ok   $map: difference $(awk -v m="$mae" 'BEGIN { printf "%.3f", m * 255 }') (import's mean error $err)"
  else
    echo "FAIL $map: difference $(awk -v m="$mae" 'BEGIN { printf "%.3f", m * 255 }') against the import's mean error $err"
    echo "$report"
    status=1
  fi
}

for v in flips base64 base64-zlib base64-gzip base64-zstd infinite spaced collection; do
  tiled --export-map tmx "$v.tmx" "tiled-$v.tmx"
  tiled --export-map json "$v.tmx" "tiled-$v.json"
  mv "tiled-$v.json" "tiled-$v.tmj"
  tmxrasterizer "tiled-$v.tmx" "tiled-$v-tiled.png" 2>/dev/null
  cp "tiled-$v-tiled.png" "tiled-$v-j-tiled.png"
  cp "tiled-$v.tmj" "tiled-$v-j.tmj"
  reduced=0
  case $v in spaced | collection) reduced=1 ;; esac
  check "tiled-$v.tmx" $reduced
  check "tiled-$v-j.tmj" $reduced
done
# What Tiled wrote is what was asked for.
grep -q 'compression="zstd"' tiled-base64-zstd.tmx || { echo "FAIL: Tiled wrote no zstd data"; status=1; }
grep -q '<chunk' tiled-infinite.tmx || { echo "FAIL: Tiled wrote no chunks"; status=1; }
exit $status
