#!/usr/bin/env bash
# A whole quiz and a whole edit by keyboard alone, checked over the accessibility bus as a
# screen reader hears it: Xvfb, the openbox window manager, a session bus with the
# accessibility bus, and a11y_walk.py pressing the keys. Afterwards the file the editor saved
# is checked byte for byte.
# Usage: a11y_walk.sh path/to/Merkwerk path/to/examples/deutsch-englisch.lek
set -euo pipefail

exe=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$here/../support/desktop.sh"
desktop_home "$tmp" "$exe"
mkdir -p "$tmp/lessons"
# Questions in the order entered, the word shown and its meanings asked.
printf '[trainer]\r\nrichtung=0\r\nreihenfolge=1\r\n' >"$tmp/prog/vokabel.ini"
lessons=$tmp/lessons/deutsch-englisch.lek
cp "$2" "$lessons"
saved=$tmp/lessons/farben.lek

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

on_display dbus-run-session -- bash -s "$here" "$tmp/prog/Merkwerk" "$lessons" "$saved" <<'INNER' 2> >(grep -v 'Failed to set fd limit' >&2)
set -u
. "$MERKWERK_DESKTOP_SH"
start_window_manager
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
sleep 0.5
/usr/bin/python3 "$1/a11y_walk.py" "$2" "$3" "$4"
INNER

want=$(printf 'Farben\r\ngelb^yellow^golden^auch: blond\r\n' | od -c)
got=$(od -c <"$saved")
[ "$got" = "$want" ] || { echo "a11y_walk: the saved lesson file differs:"; diff <(echo "$want") <(echo "$got"); exit 1; } >&2
echo "a11y_walk: the saved lesson file holds the new lesson and its entry, byte for byte"
