#!/usr/bin/env bash
# Starts the built program on a real X server (Xvfb), waits until its window "Merkwerk" is
# shown, goes to the trainer ("Lektionen &abfragen") and back ("&Beenden" there), ends it as a
# user would (menu "&Datei", "&Beenden", by keyboard), and checks that it exited with status 0. The executable runs from a copy in a temporary folder, and HOME and the
# XDG folders point there too, so its settings file and registration land there.
# Usage: xvfb_smoke.sh path/to/Merkwerk
set -euo pipefail

exe=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../support/desktop.sh"
desktop_home "$tmp" "$exe"

on_display bash -s "$tmp/prog/Merkwerk" <<'INNER'
set -u
. "$MERKWERK_DESKTOP_SH"
"$1" &
pid=$!
fail() { echo "xvfb_smoke: $*" >&2; kill "$pid" 2>/dev/null; exit 1; }

wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Merkwerk$' | head -n 1)
[ -n "$wid" ] || fail "no window titled Merkwerk within 20 s"
echo "xvfb_smoke: window $wid shown: $(xdotool getwindowname "$wid")"

xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
sleep 0.5
xdotool key alt+d
sleep 0.5
xdotool key a
twid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Merkwerk - $' | head -n 1)
[ -n "$twid" ] || fail "no trainer window within 20 s"
echo "xvfb_smoke: trainer $twid shown: $(xdotool getwindowname "$twid")"
xdotool search --onlyvisible --name '^Merkwerk$' >/dev/null && fail "main window still shown beside the trainer"

xdotool windowfocus --sync "$twid" || fail "cannot focus the trainer"
sleep 0.5
xdotool key alt+d
sleep 0.5
xdotool key b
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Merkwerk$' | head -n 1)
[ -n "$wid" ] || fail "main window not shown again after the trainer closed"
echo "xvfb_smoke: back at the main window $wid"

quit_by_keys "$wid" "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit status $rc"
echo "xvfb_smoke: exited with status 0"
INNER

# The start registered the file type for the copy that ran.
store=$XDG_DATA_HOME/merkwerk/registry.reg
grep -qF "$tmp/prog/Merkwerk" "$store" || { echo "xvfb_smoke: registration does not name $tmp/prog/Merkwerk" >&2; exit 1; }
echo "xvfb_smoke: registration points at the copy that ran"
