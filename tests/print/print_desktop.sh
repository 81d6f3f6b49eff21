#!/usr/bin/env bash
# Printing on a real desktop: Xvfb, openbox and the accessibility bus; print_desktop.py opens
# "&Liste..." from the trainer's menu, sees the preview with its test-sheet box, closes it,
# and opens and cancels "Drucker-&Einrichtung...".
# Usage: print_desktop.sh path/to/Merkwerk [folder for the screenshots]
set -euo pipefail

exe=$1
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
shots=$(mkdir -p "${2:-$tmp/shots}" && cd "${2:-$tmp/shots}" && pwd)
. "$here/../support/desktop.sh"
desktop_home "$tmp" "$exe"
mkdir -p "$tmp/lessons"
lessons=$tmp/lessons/tiere.lek
printf 'Tiere\r\nHund^dog^Haustier\r\nKatze^cat^\r\n\r\nFarben\r\nrot^red^\r\nblau^blue^\r\n' >"$lessons"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

on_display dbus-run-session -- bash -s "$here" "$tmp/prog/Merkwerk" "$lessons" "$shots" <<'INNER' 2> >(grep -v 'Failed to set fd limit' >&2)
set -u
. "$MERKWERK_DESKTOP_SH"
start_window_manager
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
sleep 0.5
/usr/bin/python3 "$1/print_desktop.py" "$2" "$3" "$4"
INNER
