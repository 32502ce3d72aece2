#!/usr/bin/env bash
# gridloom --versions of a file with 10 kept versions, the whole command (the
# process's start included), median of the runs. Goal: under 10 ms.
# Usage: bench/versions.sh [path/to/gridloom] [runs]
set -euo pipefail
BIN=$(realpath "${1:-build/gridloom}")
RUNS=${2:-21}
WORK=$(mktemp -d /tmp/gridloom-bench-versions-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
export XDG_STATE_HOME=$WORK/state
mkdir "$WORK/work"
# Ten versions planted as the store names them (0700 folders, 0600 files).
printf 'V100MAPDATA first' >"$WORK/work/level.mp"
mkdir -p "$XDG_STATE_HOME/gridloom/replaced$WORK/work/level.mp"
chmod -R go= "$XDG_STATE_HOME"
for i in $(seq 10); do
    printf 'version %d' "$i" >"$XDG_STATE_HOME/gridloom/replaced$WORK/work/level.mp/20270104-1200$(printf %02d "$i")-$(printf %03d "$i").mp"
done
chmod 0600 "$XDG_STATE_HOME/gridloom/replaced$WORK/work/level.mp/"*
"$BIN" --versions "$WORK/work/level.mp" | head -3
times=()
for _ in $(seq "$RUNS"); do
    start=${EPOCHREALTIME/,/.}
    "$BIN" --versions "$WORK/work/level.mp" >/dev/null
    end=${EPOCHREALTIME/,/.}
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) * 1000 }')")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "gridloom --versions, 10 versions: median $median ms of $RUNS runs (goal < 10 ms)"
