#!/usr/bin/env bash
# Without a display the program prints the video-mode message on standard output
# and ends with a non-zero status, before any screen is shown.
source "$(dirname "$0")/lib.sh"

cp "$SRC/data/default.pl" "$WORK/"
status=0
(cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" >"$WORK/stdout" 2>"$WORK/stderr") ||
    status=$?
printf 'Unable to initialize appropriate video mode.\n\n' >"$WORK/expected"
cmp -s "$WORK/expected" "$WORK/stdout" ||
    fail "standard output was: $(od -c "$WORK/stdout" | head -5)"
[ "$status" -ne 0 ] || fail "exit status 0"
echo "ok (status $status)"
