#!/usr/bin/env bash
# gridloom-convert beside Debian's Tiled on the same map: the benchmark inputs
# (192 x 192, all 10 planes in use, 255 tiles of 32 x 32, one cell in eight with
# attributes), exported to TMX and TMJ by our tool (whole process, files written
# and synced), and the TMX exported again by `tiled --export-map` to JSON and to
# TMX. Prints the median wall time of each over RUNS runs. Needs tiled (Debian
# package tiled; not installed by scripts/install-deps).
#   bench/convert_tiled.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-7}
command -v tiled >/dev/null || { echo "tiled is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/convert_bench" --inputs "$work"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
# Outputs written again keep their old versions in the state folder: a scratch one.
export XDG_STATE_HOME=$work/state

median() { # runs "$@" $runs times, prints the median wall time in ms
    local times=()
    for _ in $(seq "$runs"); do
        local t0 t1
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f ms\n", a[int((NR + 1) / 2)] / 1000 }'
}

echo "gridloom-convert export --to tmx: $(median "$build/gridloom-convert" export big.mp big.tl default.pl --to tmx -o map.tmx)"
echo "gridloom-convert export --to tmj: $(median "$build/gridloom-convert" export big.mp big.tl default.pl --to tmj -o map.tmj)"
echo "tiled --export-map json (TMX in): $(median tiled --export-map json map.tmx by-tiled.json)"
echo "tiled --export-map tmx (TMX in):  $(median tiled --export-map tmx map.tmx by-tiled.tmx)"
echo "tiled --version, for its start-up: $(median tiled --version)"
echo "sizes: $(stat -c '%n %s' map.tmx map.tmj by-tiled.json by-tiled.tmx | tr '\n' ' ')"
