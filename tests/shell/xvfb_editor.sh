#!/usr/bin/env bash
# The program on a real X server (Xvfb), driven by keyboard and mouse as a user would: from
# the main window to the editor, a new lesson file with one lesson and one entry, saved
# through the real save dialog, back to the main window, and the program ended. The saved
# file's bytes are checked. Runs from a copy in a temporary folder, like xvfb_smoke.sh.
# Usage: xvfb_editor.sh path/to/Merkwerk
set -euo pipefail

exe=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../support/desktop.sh"
desktop_home "$tmp" "$exe"
mkdir -p "$tmp/files"
out=$tmp/files/neu.lek

on_display bash -s "$tmp/prog/Merkwerk" "$out" <<'INNER'
set -u
"$1" &
pid=$!
out=$2
fail() { echo "xvfb_editor: $*" >&2; kill "$pid" 2>/dev/null; exit 1; }
# The first visible window whose title matches, waiting up to 20 s. A window that goes away
# while xdotool walks the tree makes it give up, so it is asked again.
window() {
    local w
    for _ in $(seq 1 100); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.2
    done
}
step() { sleep 0.5; }

main=$(window '^Merkwerk$')
[ -n "$main" ] || fail "no main window"
xdotool windowfocus --sync "$main"; step
xdotool key alt+d; step; xdotool key l                 # "&Lektionen bearbeiten"
editor=$(window '^Editor$')
[ -n "$editor" ] || fail "no editor window"
xdotool windowfocus --sync "$editor"; step
xdotool key alt+d; step; xdotool key n; step           # "&Neue Lektionsdatei erstellen..."
xdotool key alt+d; step; xdotool key Right; step; xdotool key Return   # "Lektionen", "Neu..."
name=$(window '^Lektionsname bearbeiten$')
[ -n "$name" ] || fail "no lesson name dialog"
xdotool windowfocus --sync "$name"; step
xdotool type --delay 50 'Tiere'; step
xdotool key alt+o                                      # "&OK"
choose=$(window '^Lektion ausw')
[ -n "$choose" ] || fail "no lesson manager"
xdotool windowfocus --sync "$choose"; step
xdotool mousemove --window "$choose" 80 50 click 1; step   # the first lesson in the list
xdotool key Return; step                               # "Bearbeiten"
xdotool windowfocus --sync "$editor"; step
xdotool key alt+f; step                                # "&Felder leeren": focus in the word input
xdotool type --delay 50 'Hund'; xdotool key Tab
xdotool type --delay 50 'dog'; xdotool key Return; xdotool type --delay 50 'hound'; xdotool key Tab
xdotool type --delay 50 'Haustier'; xdotool key Return; step   # Enter adds the entry
xdotool key alt+d; step; xdotool key s                 # "Lektionsdatei &speichern": asks for a name
step; step                                             # the save dialog, its name input focused
xdotool type --delay 20 "$out"; xdotool key Return
for _ in $(seq 1 50); do [ -f "$out" ] && break; sleep 0.2; done
[ -f "$out" ] || fail "nothing saved to $out"
step
xdotool windowfocus --sync "$editor"; step
xdotool key alt+d; step; xdotool key b                 # the editor's "&Beenden"
main=$(window '^Merkwerk$')
[ -n "$main" ] || fail "main window not shown again"
xdotool windowfocus --sync "$main"; step
xdotool key alt+d; step; xdotool key b                 # the program's "&Beenden"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "still running 20 s after Beenden"
wait "$pid" || fail "exit status $?"
echo "xvfb_editor: editor closed, program ended"
INNER

expected=$'Tiere\r\nHund^dog^hound^Haustier\r\n'
actual=$(cat "$out"; echo x)
[ "${actual%x}" = "$expected" ] || { echo "xvfb_editor: saved bytes differ:" >&2; od -c "$out" >&2; exit 1; }
echo "xvfb_editor: saved file holds the lesson and its entry, byte for byte"
