#!/usr/bin/env bash
# The keys no screen's help page names are named where a user looks: README
# and gridloom(1) (as man shows it) tell of the mouse wheel and of Y and N in a
# message box that asks Yes or No.
# Usage: docs_keys_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD=$(realpath "$1")
SRC=$(realpath "$2")
fail() { echo "FAIL: $*" >&2; exit 1; }
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$BUILD/man/gridloom.1" 2>/dev/null | tr -s ' \n' '  ')
readme=$(tr -s ' \n' '  ' <"$SRC/README.md")
for where in page readme; do
    text=${!where}
    grep -q "mouse wheel scrolls the map" <<<"$text" || fail "$where does not name the wheel on the map"
    grep -q "tile set browser's tiles" <<<"$text" || fail "$where does not name the wheel in the browser"
    grep -Eq "also takes \`?Y\`? (for Yes )?and \`?N\`?" <<<"$text" || fail "$where does not name Y and N"
done
echo "ok"
