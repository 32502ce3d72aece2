#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix, then the
# installed editor under Xvfb with the installed sample map and tile set on its
# command line (copied beside no default.pl, so the shared one is taken) shows
# them; bad command lines; both programs' --version; the desktop entry, the MIME
# file, the icons and the man pages as the desktop's tools read them.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
BUILD=$(realpath "$1")
set -- "$BUILD/gridloom" "$2"
source "$(dirname "$0")/../window/lib.sh"

PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "install: $(cat "$WORK/install.log")"
SHARE="$PREFIX/share"
for f in bin/gridloom bin/gridloom-convert share/gridloom/default.pl share/gridloom/sample.tl \
    share/gridloom/sample.mp share/applications/gridloom.desktop share/mime/packages/gridloom.xml \
    share/man/man1/gridloom.1.gz share/man/man1/gridloom-convert.1.gz; do
    [ -f "$PREFIX/$f" ] || fail "not installed: $f"
done
BIN="$PREFIX/bin/gridloom"
VERSION=$(sed -n 's/^#define GRIDLOOM_VERSION "\(.*\)"/\1/p' "$BUILD/generated/version.h")
[ -n "$VERSION" ] || fail "no version in version.h"

# --- versions, help and a bad option ------------------------------------
[ "$("$BIN" --version)" = "gridloom $VERSION" ] || fail "gridloom --version: $("$BIN" --version)"
[ "$("$PREFIX/bin/gridloom-convert" --version)" = "gridloom-convert $VERSION" ] ||
    fail "gridloom-convert --version: $("$PREFIX/bin/gridloom-convert" --version)"
"$BIN" --help | grep -q '^Usage: gridloom \[FILE...\]' || fail "gridloom --help"
for bad in --frobnicate -x; do
    status=0
    "$BIN" "$bad" "$SHARE/gridloom/sample.mp" >"$WORK/out" 2>"$WORK/err" || status=$?
    [ "$status" -eq 2 ] || fail "$bad: status $status, expected 2"
    grep -q "unknown option '$bad'" "$WORK/err" || fail "$bad: stderr says: $(cat "$WORK/err")"
    [ ! -s "$WORK/out" ] || fail "$bad: wrote to stdout"
done

# --- what the desktop reads -----------------------------------------------
desktop-file-validate "$SHARE/applications/gridloom.desktop" >"$WORK/dfv" 2>&1 ||
    fail "desktop-file-validate: $(cat "$WORK/dfv")"
grep -v ': hint: ' "$WORK/dfv" | grep -q . && fail "desktop-file-validate: $(cat "$WORK/dfv")"
xmllint --noout "$SHARE/mime/packages/gridloom.xml" || fail "xmllint on the MIME file"
if command -v update-mime-database >/dev/null; then
    # A MIME database of our file alone: made without complaint, and it knows
    # the three types with their signatures.
    mkdir -p "$WORK/xdg/mime/packages"
    cp "$SHARE/mime/packages/gridloom.xml" "$WORK/xdg/mime/packages/"
    XDG_DATA_DIRS="$WORK/xdg" update-mime-database "$WORK/xdg/mime" >"$WORK/umd" 2>&1 ||
        fail "update-mime-database: $(cat "$WORK/umd")"
    [ ! -s "$WORK/umd" ] || fail "update-mime-database: $(cat "$WORK/umd")"
    for t in map tiles palette; do
        grep -q "application/x-gridloom-$t" "$WORK/xdg/mime/magic" || fail "no magic for $t"
    done
fi
for size in 16 32 48 64 128 256; do
    icon="$SHARE/icons/hicolor/${size}x${size}/apps/gridloom.png"
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
        fail "icon $icon: $(identify "$icon" 2>&1)"
done
for page in gridloom gridloom-convert; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$SHARE/man/man1/$page.1.gz" >"$WORK/man.txt" 2>"$WORK/man.err" ||
        fail "man $page: $(cat "$WORK/man.err")"
    [ ! -s "$WORK/man.err" ] || fail "man $page warns: $(cat "$WORK/man.err")"
    grep -q "^NAME" "$WORK/man.txt" || fail "man $page: no NAME section"
done

# --- the installed editor with a map and a tile set on its command line -----
# The sample, in a directory without default.pl: the shared one colours it.
mkdir -p "$WORK/maps" "$WORK/elsewhere"
cp "$SHARE/gridloom/sample.tl" "$SHARE/gridloom/sample.mp" "$WORK/maps/"
before=$(ls -la "$WORK/maps")

# The colour of pixel (8, 8) of the tile that plane p holds at map cell (x, y).
sample_colour() {
    python3 - "$WORK/maps" "$SHARE/gridloom/default.pl" "$1" "$2" "$3" <<'PY'
import sys
d, pl_path, p, x, y = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
mp, tl, pl = open(f"{d}/sample.mp", "rb").read(), open(f"{d}/sample.tl", "rb").read(), open(pl_path, "rb").read()
h = mp[12]
tile = mp[13 + 74 * (x * h + y) + p]
w, th = tl[13], tl[14]
index = tl[15 + (tile - 1) * w * th + 8 * th + 8]
c = [pl[11 + k * 256 + index] & 63 for k in range(3)]
print(",".join(str((v << 2) | (v >> 4)) for v in c))
PY
}

start_xvfb
# Map before tiles: the tiles still come first. Started from another directory
# with relative names.
(cd "$WORK/elsewhere" && GRIDLOOM_SCALE=1 exec "$BIN" ../maps/sample.mp ../maps/sample.tl \
    >"$WORK/stdout" 2>"$WORK/stderr") &
PROG_PID=$!
wait_for_window 320 240
wait_for_pixel $(inside 0 0) "$(sample_colour 0 0 0)"
expect_pixel $(inside 3 9) "$(sample_colour 0 3 9)" "plane 1 at cell (3, 9)"
expect_pixel 200 30 "$BLIGHT" "the title bar"
# The file selector starts in the directory of the first file: F3 lists sample.mp.
press_key F3
sleep 0.5
shot
if [ -n "${GRIDLOOM_SHOT:-}" ]; then cp "$WORK/shot.png" "$GRIDLOOM_SHOT"; fi
# Its first row is the selection bar on sample.mp (an empty list is box face).
[ "$(count_colour 202 100 90 7 "$BLACK")" -ge 300 ] ||
    fail "the file selector does not list the first file's directory"
[ -s "$WORK/stderr" ] && fail "stderr: $(cat "$WORK/stderr")"
press_key Escape
sleep 0.3
quit_program
[ "$(ls -la "$WORK/maps")" = "$before" ] || fail "something was written beside the files"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "something was written in the start directory"

# --- files that cannot be opened: a clear message, the editor still starts ---
mkdir -p "$WORK/bad/folder"
echo "plain text" >"$WORK/bad/notes.txt"
before=$(ls -laR "$WORK/bad")
(cd "$WORK/bad" && GRIDLOOM_SCALE=1 exec "$BIN" folder notes.txt missing missing.mp \
    >"$WORK/stdout" 2>"$WORK/stderr") &
PROG_PID=$!
wait_for_window 320 240
# missing.mp is a map by its name: the editor's own message box, then Enter;
# then one box names the three of no kind ("Unable To Open folder And 2 More!",
# wider: its light inner frame at x 173), then Enter.
wait_for_pixel 189 241 "$LIGHT"
press_key Return
wait_for_pixel 173 241 "$LIGHT"
press_key Return
wait_for_pixel 200 30 "$BLIGHT"
expect_pixel $(inside 0 0) "$DARK" "an empty cell after the bad files"
for expect in "folder: is a directory" "notes.txt: not a map, tile list or palette file" \
    "missing: No such file or directory" "missing.mp: Unable To Load Map Data File!"; do
    grep -q "$expect" "$WORK/stderr" || fail "stderr lacks '$expect': $(cat "$WORK/stderr")"
done
quit_program
[ "$(ls -laR "$WORK/bad")" = "$before" ] || fail "something was written for bad files"

# --- no files, started in a directory it cannot write to (/) -----------------
# It works in $XDG_DATA_HOME/gridloom, seeded from share/gridloom, never over a
# user's file. Root can write to /, so as root the editor runs as nobody.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 || {
        echo "ok (without the run in an unwritable directory: no setpriv or no user nobody)"
        exit 0
    }
    run_as=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups)
    chmod 755 "$WORK"
fi
mkdir -p "$WORK/xdg-home/gridloom"
chmod 777 "$WORK/xdg-home" "$WORK/xdg-home/gridloom"
echo "the user's own" >"$WORK/xdg-home/gridloom/sample.tl"
chmod 666 "$WORK/xdg-home/gridloom/sample.tl"
# A state folder of the user's own (else the editor says its work cannot be kept).
mkdir -p "$WORK/xdg-state"
if [ "$(id -u)" -eq 0 ]; then chown nobody "$WORK/xdg-state"; fi
(cd / && XDG_DATA_HOME="$WORK/xdg-home" XDG_STATE_HOME="$WORK/xdg-state" GRIDLOOM_SCALE=1 exec "${run_as[@]}" "$BIN" \
    >"$WORK/stdout" 2>"$WORK/stderr") &
PROG_PID=$!
wait_for_window 320 240
wait_for_pixel 200 30 "$BLIGHT"
for f in default.pl sample.mp; do
    cmp -s "$SHARE/gridloom/$f" "$WORK/xdg-home/gridloom/$f" || fail "$f not seeded into XDG_DATA_HOME/gridloom"
done
[ "$(cat "$WORK/xdg-home/gridloom/sample.tl")" = "the user's own" ] || fail "a user's sample.tl was replaced"
# The file selector lists the working directory: sample.mp is there.
press_key F3
sleep 0.5
shot
[ "$(count_colour 202 100 90 7 "$BLACK")" -ge 300 ] || fail "the file selector does not list XDG_DATA_HOME/gridloom"
press_key Escape
sleep 0.3
quit_program
echo "ok"
