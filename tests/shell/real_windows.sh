#!/usr/bin/env bash
# The windows on a real X server (Xvfb) under a real window manager (openbox), as on a
# desktop: runs the real-window tests, then the program itself with a lesson file argument
# named "-reverse", and checks the main window's outer size and place from outside, by the
# frame the window manager drew.
# Usage: real_windows.sh path/to/shell_window_tests path/to/Merkwerk
set -euo pipefail

tests=$1
exe=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../support/desktop.sh"
desktop_home "$tmp" "$exe"

on_display bash -s "$tests" "$tmp/prog/Merkwerk" <<'INNER'
set -u
fail() { echo "real_windows: $*" >&2; exit 1; }
. "$MERKWERK_DESKTOP_SH"

start_window_manager
started=$?
trap 'kill $wm 2>/dev/null' EXIT
[ "$started" -eq 0 ] || fail "openbox did not start"

"$1" || fail "real-window tests failed"

# At a font no larger than the designed one the window's outer size is the design's pixels;
# a lower font resolution gets the desktop's 9-point font there.
QT_FONT_DPI=60 "$2" -reverse &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Merkwerk$' | head -n 1)
[ -n "$wid" ] || fail "no window titled Merkwerk within 20 s"
# Outer geometry: the inside as X knows it plus the frame the window manager reports.
outer() {
    info=$(xwininfo -id "$wid")
    X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    WIDTH=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
    HEIGHT=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
    ext=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r l r t b <<<"$ext"
    echo "$((X - l)) $((Y - t)) $((WIDTH + l + r)) $((HEIGHT + t + b))"
}
want="$(( (1024 - 546) / 2 )) $(( (768 - 375) / 2 )) 546 375"
got=""
for _ in $(seq 1 50); do
    got=$(outer 2>/dev/null || true)
    [ "$got" = "$want" ] && break
    sleep 0.1
done
[ "$got" = "$want" ] || { kill "$pid"; fail "main window at x y w h '$got', want '$want'"; }
echo "real_windows: main window with -reverse as its argument: outer $got"

xdotool windowactivate --sync "$wid"
xdotool key alt+d
sleep 0.3
xdotool key b
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "still running 20 s after Beenden"; }
wait "$pid" || fail "exit status $?"
echo "real_windows: ended with status 0"
INNER
