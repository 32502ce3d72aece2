#!/usr/bin/env bash
# A window test that passes leaves nothing in the temporary directory: the tile
# editor's test, run with a TMPDIR of its own, leaves it empty, and keeps its
# screenshot only where GRIDLOOM_SHOT names a path.
set -euo pipefail
BIN=$1
SRC=$2
OWN=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-leaves.XXXXXX")
trap 'rm -rf "$OWN"' EXIT

mkdir "$OWN/tmp"
env -u GRIDLOOM_SHOT TMPDIR="$OWN/tmp" bash "$SRC/tests/window/tile_editor_test.sh" "$BIN" "$SRC" >"$OWN/out" 2>&1 ||
    { cat "$OWN/out"; echo "FAIL: the tile editor test failed" >&2; exit 1; }
left=$(ls -A "$OWN/tmp")
[ -z "$left" ] || { echo "FAIL: left in TMPDIR: $left" >&2; exit 1; }

TMPDIR="$OWN/tmp" GRIDLOOM_SHOT="$OWN/look.png" bash "$SRC/tests/window/tile_editor_test.sh" "$BIN" "$SRC" >"$OWN/out" 2>&1 ||
    { cat "$OWN/out"; echo "FAIL: the tile editor test failed with GRIDLOOM_SHOT" >&2; exit 1; }
[ -s "$OWN/look.png" ] || { echo "FAIL: no screenshot at GRIDLOOM_SHOT" >&2; exit 1; }
left=$(ls -A "$OWN/tmp")
[ -z "$left" ] || { echo "FAIL: left in TMPDIR with GRIDLOOM_SHOT: $left" >&2; exit 1; }
echo "ok"
