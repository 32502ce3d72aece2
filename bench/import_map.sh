#!/usr/bin/env bash
# gridloom-convert import-map as a whole process, on the benchmark inputs of
# convert_bench (192 x 192, all 10 planes in use, 255 tiles of 32 x 32 on one
# sheet, one cell in eight with attributes) exported to TMX (CSV data, the tile
# set in a TSX) and to TMJ; and the export to TMX itself. Files written and
# synced each run. Prints the median wall time of each over RUNS runs, and
# checks that the imports give back the map and tile list byte for byte.
#   bench/import_map.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/convert_bench" --inputs "$work" >/dev/null
# Outputs written again keep their old versions in the state folder: a scratch one.
export XDG_STATE_HOME=$work/state
convert=$build/gridloom-convert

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

"$convert" export big.mp big.tl default.pl --to tmx -o map.tmx >/dev/null
"$convert" export big.mp big.tl default.pl --to tmj -o map.tmj >/dev/null
echo "export --to tmx:           $(median "$convert" export big.mp big.tl default.pl --to tmx -o map.tmx)"
echo "import-map TMX (CSV, TSX): $(median "$convert" import-map map.tmx -o back.mp --tiles back.tl --palette-out back.pl)"
cmp -s back.mp big.mp && cmp -s back.tl big.tl || { echo "the TMX did not come back byte for byte"; exit 1; }
echo "import-map TMJ (embedded): $(median "$convert" import-map map.tmj -o back.mp --tiles back.tl --palette-out back.pl)"
cmp -s back.mp big.mp && cmp -s back.tl big.tl || { echo "the TMJ did not come back byte for byte"; exit 1; }
echo "gridloom-convert --version, for its start-up: $(median "$convert" --version)"
echo "sizes: $(stat -c '%n %s' map.tmx big.tsx big.png map.tmj | tr '\n' ' ')"
