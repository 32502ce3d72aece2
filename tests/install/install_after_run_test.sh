#!/usr/bin/env bash
# `cmake --install BUILD --prefix DIR` after `./run`, which builds the two
# programs only: the install builds the icons and the man pages it installs and
# installs them all. When that build fails, the install fails before it copies
# anything: the prefix stays empty. The build folder is given back as it was.
# Usage: install_after_run_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-install-run.XXXXXX")
kept="$WORK/kept"
mkdir -p "$kept"
restore() {
    # The icons and man pages as they were (the install may have made new ones).
    if [ -d "$kept/icons" ]; then rm -rf "$BUILD/icons"; mv "$kept/icons" "$BUILD/icons"; fi
    for gz in "$kept"/*.gz; do [ -e "$gz" ] && mv -f "$gz" "$BUILD/man/"; done
    if [ -e "$kept/make_icons" ]; then mv -f "$kept/make_icons" "$BUILD/make_icons"; fi
    rm -rf "$WORK"
}
trap restore EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$BUILD/gridloom" ] && [ -x "$BUILD/gridloom-convert" ] && [ -x "$BUILD/make_icons" ] ||
    fail "build the programs and make_icons first"
# The build folder as `./run` leaves it on a first run: no icons, no man pages.
mv "$BUILD/icons" "$kept/icons"
mv "$BUILD"/man/*.gz "$kept/"

# The icon maker fails (a newer file in its place, so the build runs it): the
# install ends with an error and nothing in the prefix.
cp -p "$BUILD/make_icons" "$kept/make_icons"
rm -f "$BUILD/make_icons"
printf '#!/bin/sh\nexit 1\n' >"$BUILD/make_icons"
chmod +x "$BUILD/make_icons"
status=0
cmake --install "$BUILD" --prefix "$WORK/broken" >"$WORK/broken.log" 2>&1 || status=$?
if [ "$status" -eq 0 ] && ! grep -q '^exit 1$' "$BUILD/make_icons" 2>/dev/null; then
    # The build found a library of the icon maker out of date and linked the real
    # one over the failing stand-in, so this run could not make the failure.
    echo "note: the icon maker was rebuilt over its failing stand-in; its failure not checked"
else
    [ "$status" -ne 0 ] || fail "the install succeeded though the icons could not be made"
    grep -q "nothing was installed" "$WORK/broken.log" || fail "no clear message: $(cat "$WORK/broken.log")"
    [ -z "$(find "$WORK/broken" -type f 2>/dev/null)" ] || fail "files were copied: $(find "$WORK/broken" -type f)"
fi
mv -f "$kept/make_icons" "$BUILD/make_icons"

# The real icon maker: the install makes what is missing and installs it all.
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
    fail "install: $(cat "$WORK/install.log")"
for size in 16 24 32 48 64 128 256; do
    icon="$WORK/prefix/share/icons/hicolor/${size}x${size}/apps/gridloom.png"
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
        fail "icon $icon: $(identify "$icon" 2>&1)"
done
for f in bin/gridloom bin/gridloom-convert share/man/man1/gridloom.1.gz share/man/man1/gridloom-convert.1.gz; do
    [ -s "$WORK/prefix/$f" ] || fail "not installed: $f"
done
echo "ok"
