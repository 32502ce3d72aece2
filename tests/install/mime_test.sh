#!/usr/bin/env bash
# The desktop's types of the editor's files, in a scratch MIME database made by
# update-mime-database from the system's definitions and ours: a palette named
# .pl (its signature, or a raw 768-byte palette) is a Gridloom palette, a Perl
# script named .pl (with or without a #! line) is still Perl; maps and tile
# lists by their signatures. Asked through `gio info` and, where xdg-utils is
# installed, `xdg-mime query filetype` (a GNOME desktop's way). Skipped (77)
# without update-mime-database or gio.
# Usage: mime_test.sh SOURCE_DIR
set -euo pipefail
SRC=$(realpath "$1")
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v update-mime-database >/dev/null || skip "no update-mime-database (shared-mime-info)"
command -v gio >/dev/null || skip "no gio (libglib2.0-bin)"
[ -d /usr/share/mime/packages ] || skip "no system MIME definitions"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-mime.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/share/mime/packages" "$WORK/home" "$WORK/files"
cp /usr/share/mime/packages/*.xml "$WORK/share/mime/packages/"
cp "$SRC/dist/gridloom-mime.xml" "$WORK/share/mime/packages/gridloom.xml"
update-mime-database "$WORK/share/mime" >"$WORK/umd.log" 2>&1 || fail "update-mime-database: $(cat "$WORK/umd.log")"
export XDG_DATA_DIRS="$WORK/share" XDG_DATA_HOME="$WORK/home" GIO_USE_VFS=local

cp "$SRC/data/default.pl" "$WORK/files/signed.pl"
python3 - "$SRC/data/default.pl" "$WORK/files/raw.pl" <<'PY'
import sys
p = open(sys.argv[1], "rb").read()[11:11 + 768]  # the components, red, green, blue planes
open(sys.argv[2], "wb").write(bytes(p[k * 256 + i] & 63 for i in range(256) for k in range(3)))
PY
printf '#!/usr/bin/perl\nuse strict;\nprint "hello\\n";\n' >"$WORK/files/script.pl"
printf 'my $x = 1;\nprint "x is $x\\n";\n' >"$WORK/files/plain.pl"
cp "$SRC/data/sample.mp" "$WORK/files/level.mp"
cp "$SRC/data/sample.tl" "$WORK/files/art.tl"
[ "$(stat -c %s "$WORK/files/raw.pl")" = 768 ] || fail "the raw palette is not 768 bytes"

check() { # file, the type gio and xdg-mime must give
    local got
    got=$(gio info -a standard::content-type "$WORK/files/$1" | sed -n 's/^ *standard::content-type: //p')
    [ "$got" = "$2" ] || fail "gio: $1 is $got, expected $2"
    if command -v xdg-mime >/dev/null; then
        got=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$WORK/files/$1")
        [ "$got" = "$2" ] || fail "xdg-mime: $1 is $got, expected $2"
    fi
}
check signed.pl application/x-gridloom-palette
check raw.pl application/x-gridloom-palette
check script.pl application/x-perl
check plain.pl application/x-perl
check level.mp application/x-gridloom-map
check art.tl application/x-gridloom-tiles
echo "ok"
