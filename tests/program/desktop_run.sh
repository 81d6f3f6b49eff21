#!/usr/bin/env bash
# The whole program on a real desktop: Xvfb, the openbox window manager, a session bus with
# the accessibility bus, and desktop_run.py driving the program as a user would. Afterwards
# the lesson file the editor saved is checked byte for byte.
# Usage: desktop_run.sh path/to/Merkwerk [folder for the screenshots]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/desktop.sh"
desktop_tmp "$1"
shots=$(mkdir -p "${2:-$tmp/shots}" && cd "${2:-$tmp/shots}" && pwd)
# Questions in the order entered, the word shown and its meanings asked.
printf '[trainer]\r\nrichtung=0\r\nreihenfolge=1\r\n' >"$tmp/prog/vokabel.ini"
lessons=$tmp/lessons/tiere.lek
printf 'Tiere\r\nHund^dog^Haustier\r\nKatze^cat^\r\n\r\nFarben\r\nrot^red^\r\nblau^blue^\r\n' >"$lessons"

MERKWERK_SCREEN=1280x800 on_desktop "$here/desktop_run.py" "$tmp/prog/Merkwerk" "$lessons" "$shots"

want=$(printf 'Tiere\r\nHund^dog^Haustier\r\nKatze^cat^\r\n\r\nFarben\r\nrot^red^\r\nblau^blue^\r\ngelb^yellow^\r\n' | od -c)
got=$(od -c <"$lessons")
[ "$got" = "$want" ] || { echo "desktop_run: the saved lesson file differs:"; diff <(echo "$want") <(echo "$got"); exit 1; } >&2
echo "desktop_run: the saved lesson file holds the new entry, byte for byte"
