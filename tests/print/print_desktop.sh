#!/usr/bin/env bash
# Printing on a real desktop: Xvfb, openbox and the accessibility bus; print_desktop.py opens
# "&Liste..." from the trainer's menu, sees the preview with its test-sheet box, closes it,
# and opens and cancels "Drucker-&Einrichtung...".
# Usage: print_desktop.sh path/to/Merkwerk [folder for the screenshots]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/desktop.sh"
desktop_tmp "$1"
shots=$(mkdir -p "${2:-$tmp/shots}" && cd "${2:-$tmp/shots}" && pwd)
lessons=$tmp/lessons/tiere.lek
printf 'Tiere\r\nHund^dog^Haustier\r\nKatze^cat^\r\n\r\nFarben\r\nrot^red^\r\nblau^blue^\r\n' >"$lessons"

on_desktop "$here/print_desktop.py" "$tmp/prog/Merkwerk" "$lessons" "$shots"
