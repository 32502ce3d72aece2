#!/usr/bin/env bash
# The Debian package on this machine: built with cpack, installed with
# `apt install ./gridloom_*.deb`, both programs run from it (gridloom --version,
# gridloom-convert export on the installed sample), then purged, leaving no file
# of it behind. It changes the machine, so it runs only as root on Debian with
# apt, and only when no gridloom package is installed already; else it is
# skipped (status 77). The package is purged on every way out.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(realpath "$1")

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "not root"
[ -f /etc/debian_version ] || skip "not Debian"
command -v apt-get >/dev/null || skip "no apt-get"
command -v dpkg-shlibdeps >/dev/null || skip "no dpkg-shlibdeps (dpkg-dev)"

# One package test on the machine at a time (checkouts side by side share it).
lockdir=/run/lock
[ -d "$lockdir" ] || lockdir=/var/lock
exec 9>"$lockdir/gridloom-deb-test.lock"
flock -w 600 9 || skip "another package test holds the lock"
if dpkg-query -W -f='${Status}' gridloom 2>/dev/null | grep -q 'installed'; then
    skip "a gridloom package is installed already"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/gridloom-deb.XXXXXX")
# A file the programs replace keeps its old version in the state folder: a scratch one.
export XDG_STATE_HOME="$WORK/state"
chmod 755 "$WORK" # apt reads the package as its own user
INSTALLED=
apt_quiet() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@" \
        >>"$WORK/apt.log" 2>&1
}
cleanup() {
    if [ -n "$INSTALLED" ]; then apt_quiet purge gridloom || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$WORK/apt.log" ] && tail -n 20 "$WORK/apt.log" >&2
    exit 1
}

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK/pkg"/gridloom_*_*.deb)
VERSION=$(sed -n 's/^#define GRIDLOOM_VERSION "\(.*\)"/\1/p' "$BUILD/generated/version.h")
[ "$(basename "$deb")" = "gridloom_${VERSION}_$(dpkg --print-architecture).deb" ] ||
    fail "package named $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in liballegro4.4 libsdl2-2.0-0 libpng16-16 libc6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# What is on the machine before: the package's directories that exist already.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$WORK/contents"
while read -r p; do [ -e "$p" ] && echo "$p"; done <"$WORK/contents" >"$WORK/before"

INSTALLED=1
apt_quiet install "$deb" || fail "apt install"
[ "$(command -v gridloom)" = /usr/bin/gridloom ] || fail "gridloom is not /usr/bin/gridloom"
[ "$(gridloom --version)" = "gridloom $VERSION" ] || fail "gridloom --version: $(gridloom --version)"
mkdir "$WORK/out"
(cd "$WORK/out" && gridloom-convert export /usr/share/gridloom/sample.mp \
    /usr/share/gridloom/sample.tl /usr/share/gridloom/default.pl -o "$WORK/out/sample.tmx") ||
    fail "gridloom-convert export"
for f in sample.tmx sample.tsx sample.png; do
    [ -s "$WORK/out/$f" ] || fail "export wrote no $f"
done
[ "$(dpkg-query -W -f='${Status}' gridloom)" = "install ok installed" ] || fail "not installed"

apt_quiet purge gridloom || fail "apt-get purge"
INSTALLED=
if dpkg-query -W -f='${Status}' gridloom 2>/dev/null | grep -q installed; then
    fail "still installed after purge"
fi
while read -r p; do
    if [ -e "$p" ] && ! grep -qxF "$p" "$WORK/before"; then fail "left behind: $p"; fi
done <"$WORK/contents"
echo "ok"
