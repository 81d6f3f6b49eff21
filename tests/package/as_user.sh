#!/usr/bin/env bash
# package_test.sh's steps as one of its users, in that user's home: convert (merkwerk-convert
# turns a CSV into a lesson file), toggle (the installed program starts on a virtual screen
# under openbox, its file-type switch is toggled by keys through its menu, and it ends), types
# (the desktop knows lesson files as the package's type, opened by the package's entry).
set -euo pipefail
cd "$HOME"
fail() { echo "as $USER: $*" >&2; exit 1; }

case $1 in
convert)
    printf 'Vokabel,Bedeutungen,Bemerkung,Lektion\nHund,"dog\nhound",ein Haustier,Tiere\nKatze,cat,,Tiere\n' >tiere.csv
    merkwerk-convert tiere.csv tiere.lek
    [ "$(iconv -f CP1252 -t UTF-8 tiere.lek | tr -d '\r')" = $'Tiere\nHund^dog^hound^ein Haustier\nKatze^cat^' ] ||
        fail "converted: $(od -c tiere.lek)"
    echo "as $USER: merkwerk-convert made a lesson file"
    ;;
toggle)
    export MERKWERK_DESKTOP_SH=$(dirname "$0")/desktop.sh
    . "$MERKWERK_DESKTOP_SH"
    on_display bash -s <<'INNER'
set -u
. "$MERKWERK_DESKTOP_SH"
fail() { echo "as $USER: $*" >&2; kill "$pid" 2>/dev/null; exit 1; }
unset QT_QPA_PLATFORM
start_window_manager || { echo "as $USER: openbox did not start" >&2; exit 1; }
/usr/bin/merkwerk &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Merkwerk$' | head -n 1)
[ -n "$wid" ] || fail "no window titled Merkwerk within 20 s"
# Switched on at start: the system's type and entry serve, the user's default names the entry.
data=$HOME/.local/share
for f in "$data/applications/merkwerk-lektion.desktop" "$data/mime/packages/merkwerk-lektion.xml"; do
    [ ! -e "$f" ] || fail "$f doubles the package's file"
done
grep -qx 'application/x-merkwerk-lektion=merkwerk.desktop;' "$HOME/.config/mimeapps.list" ||
    fail "mimeapps.list does not name the package's entry"
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
sleep 0.5
xdotool key alt+e
sleep 0.5
xdotool key d
# The setting is written first, then the binding goes: wait for both.
ini=$HOME/.config/merkwerk/vokabel.ini
for _ in $(seq 1 50); do
    [ -f "$ini" ] && [ ! -e "$HOME/.config/mimeapps.list" ] && break
    sleep 0.2
done
[ -f "$ini" ] || fail "no settings file after the switch"
[ ! -e "$HOME/.config/mimeapps.list" ] || fail "mimeapps.list stays after the switch went off"
quit_by_keys "$wid" "$pid"
wait "$pid" || fail "exit status $?"
kill "$wm" 2>/dev/null
echo "as $USER: the main window was shown, the file-type switch toggled, the program ended"
INNER
    ;;
types)
    printf 'Probe\r\nHund^dog^\r\n' >probe.lek
    type=$(xdg-mime query filetype probe.lek)
    [ "$type" = application/x-merkwerk-lektion ] || fail "xdg-mime filetype: $type"
    app=$(xdg-mime query default application/x-merkwerk-lektion)
    [ "$app" = merkwerk.desktop ] || fail "xdg-mime default: $app"
    gio=$(gio mime application/x-merkwerk-lektion)
    printf '%s\n' "$gio"
    grep -q '^Default application for .*: merkwerk\.desktop$' <<<"$gio" || fail "gio mime: $gio"
    ;;
esac
