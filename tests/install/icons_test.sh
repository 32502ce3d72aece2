#!/usr/bin/env bash
# The small icons are drawn for their size: at 16, 24 and 32 px a few flat
# colours (cells on a black grid, not a blur of the large picture) and the
# cursor's frame around a cell.
# Usage: icons_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
for size in 16 24 32; do
    icon="$BUILD/icons/gridloom-$size.png"
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
        fail "icon $icon: $(identify "$icon" 2>&1)"
    colours=$(convert "$icon" -format '%k' info:)
    [ "$colours" -le 8 ] || fail "the $size px icon has $colours colours: a blur, not cells"
    black=$(convert "$icon" -fill white +opaque black -fill black -opaque black -negate -format '%[fx:round(mean*w*h)]' info:)
    [ "$black" -ge $((4 * size)) ] || fail "the $size px icon has no black grid ($black black pixels)"
    frame=$(convert "$icon" -fill black +opaque 'rgb(255,224,64)' -fill white -opaque 'rgb(255,224,64)' -format '%[fx:round(mean*w*h)]' info:)
    [ "$frame" -ge $((size + 4)) ] || fail "the $size px icon shows no cursor ($frame pixels of its colour)"
done
echo "ok"
