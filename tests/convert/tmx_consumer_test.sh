#!/usr/bin/env bash
# An exported TMX read by real consumers of the format. Usage:
#   tmx_consumer_test.sh python|tiled GRIDLOOM_CONVERT SOURCE_DIR
# python: Python's xml module finds it well-formed, with width x height numbers
# in every layer's CSV data. tiled: Tiled exports it, with its tile set in a
# file and embedded, to JSON, and the layers, data and cell objects match our
# own TMJ export (which embeds its tile set); Tiled's CSV export is our CSV byte
# for byte; tmxrasterizer draws each as our render (skipped, status 77, when
# Tiled is not installed).
set -euo pipefail
consumer=$1 convert=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Files replaced by an export keep their old versions in the state folder: a scratch one.
mkdir -p "$work/home" "$work/state"
export HOME="$work/home" XDG_STATE_HOME="$work/state"
cp "$src/data/sample.mp" "$src/data/sample.tl" "$src/data/default.pl" "$work/"
cd "$work"
"$convert" export sample.mp sample.tl default.pl --to tmx -o map.tmx >/dev/null
"$convert" export sample.mp sample.tl default.pl --to tmx -o embedded.tmx --tileset embedded >/dev/null
"$convert" export sample.mp sample.tl default.pl --to tmj -o map.tmj >/dev/null
"$convert" export sample.mp sample.tl default.pl --to tmj -o external.tmj --tileset external >/dev/null

case $consumer in
python)
  python3 - <<'PY'
import xml.etree.ElementTree as ET
root = ET.parse("map.tmx").getroot()
w, h = int(root.get("width")), int(root.get("height"))
layers = root.findall("layer")
assert layers, "no tile layers"
for layer in layers:
    data = layer.find("data")
    assert data.get("encoding") == "csv"
    numbers = [int(n) for n in data.text.replace("\n", "").split(",")]
    assert len(numbers) == w * h, (layer.get("name"), len(numbers), w * h)
tileset = ET.parse(root.find("tileset").get("source")).getroot()
assert tileset.find("image").get("source") == "sample.png"
cells = root.find("objectgroup[@name='cells']")
assert cells is not None and len(cells.findall("object")) > 0
print("python: %d layers of %d x %d, %d cell objects" % (len(layers), w, h, len(cells)))
PY
  ;;
tiled)
  if ! command -v tiled >/dev/null 2>&1; then
    echo "tiled is not installed: skipped"
    exit 77
  fi
  chmod 700 "$work" # Qt wants its runtime directory private
  export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
  for map in map embedded; do
    tiled --export-map json $map.tmx $map-by-tiled.json >tiled.log 2>&1 || { cat tiled.log; exit 1; }
  done
  python3 - <<'PY'
import json
ours = json.load(open("map.tmj"))
def layers(m):
    out = []
    for l in m["layers"]:
        if l["type"] == "tilelayer":
            out.append((l["name"], l["data"]))
        else:
            objs = sorted((o["x"], o["y"], o["width"], o["height"],
                           sorted((p["name"], p["type"], p["value"]) for p in o.get("properties", [])))
                          for o in l["objects"])
            out.append((l["name"], objs))
    return out
for name in ("map-by-tiled.json", "embedded-by-tiled.json"):
    theirs = json.load(open(name))
    for key in ("width", "height", "tilewidth", "tileheight", "orientation"):
        assert ours[key] == theirs[key], (name, key)
    assert layers(ours) == layers(theirs), name + ": layers differ"
    cells = [l for l in theirs["layers"] if l["name"] == "cells"]
    assert cells and cells[0]["visible"] is False, name + ": the cells layer is shown"
print("tiled: %d layers match, tile set external and embedded" % len(theirs["layers"]))
PY
  # Tiled's CSV export (a file a layer, "NAME_LAYER.csv") is ours byte for byte.
  tiled --export-map csv map.tmx by-tiled.csv >tiled.log 2>&1 || { cat tiled.log; exit 1; }
  "$convert" export sample.mp sample.tl default.pl --to csv -o ours.csv >/dev/null
  for plane in 1 2; do
    cmp "by-tiled_plane $plane.csv" "ours-plane$plane.csv" || { echo "CSV of plane $plane differs"; exit 1; }
  done
  echo "tiled: its CSV export is ours"
  # Tiled's own drawing of the map (through the tile set, in a file or embedded,
  # and the sheet it names) is our render, pixel for pixel; the cell rectangles
  # stay out, as their layer is hidden.
  if command -v tmxrasterizer >/dev/null 2>&1; then
    "$convert" render sample.mp sample.tl default.pl -o ours.png >/dev/null
    for map in map.tmx embedded.tmx map.tmj external.tmj; do
      tmxrasterizer "$map" "$map.png" >tiled.log 2>&1 || { cat tiled.log; exit 1; }
      differ=$(compare -metric AE "$map.png" ours.png null: 2>&1) || true
      [ "$differ" = 0 ] || { echo "tmxrasterizer $map: $differ pixels differ from our render"; exit 1; }
    done
    echo "tiled: tmxrasterizer draws the four maps as our render"
  fi
  ;;
*)
  echo "unknown consumer $consumer" >&2
  exit 2
  ;;
esac
