# Sourced by every script that runs the program on a real X server: a temporary home with its
# own XDG folders, the program copied beside its own settings file, and the display.
# (Sourced again inside the display by scripts that start a window manager.)

MERKWERK_DESKTOP_SH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/desktop.sh
export MERKWERK_DESKTOP_SH

# desktop_home DIR [EXE]: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and
# XDG_RUNTIME_DIR below DIR, exported; Qt on the real display. With EXE, the program is copied
# to DIR/prog/Merkwerk, so that its settings file lands there.
desktop_home() {
    local root=$1
    mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache"
    mkdir -m 700 "$root/runtime"
    if [ $# -gt 1 ]; then
        mkdir -p "$root/prog"
        cp "$2" "$root/prog/Merkwerk"
    fi
    export HOME=$root/home XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache
    export XDG_RUNTIME_DIR=$root/runtime
    unset QT_QPA_PLATFORM
    # In a sanitizer build: a buffer the system's D-Bus library never frees is no leak of ours.
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$MERKWERK_DESKTOP_SH")/lsan.supp"
}

# on_display COMMAND...: runs COMMAND on a fresh virtual screen, 1024 x 768 unless
# MERKWERK_SCREEN gives another size (WIDTHxHEIGHT).
on_display() {
    xvfb-run -a -s "-screen 0 ${MERKWERK_SCREEN:-1024x768}x24" "$@"
}

# start_window_manager: on the display, starts openbox and waits until it manages the screen
# (10 s at most); its process id is in $wm. False when it did not start.
start_window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# desktop_tmp EXE: a temporary folder $tmp, removed on exit, as the home of desktop_home with
# the program copied in, and an empty $tmp/lessons.
desktop_tmp() {
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    desktop_home "$tmp" "$1"
    mkdir -p "$tmp/lessons"
}

# on_desktop DRIVER ARGS...: runs the Python driver on a fresh display with openbox, a session
# bus and the accessibility bus, the program's own accessibility switched on; its status is
# the driver's. The bus's complaint about the fd limit is left out of the error output.
on_desktop() {
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PYTHONDONTWRITEBYTECODE=1 \
        on_display dbus-run-session -- bash -s "$@" <<'INNER' 2> >(grep -v 'Failed to set fd limit' >&2)
set -u
. "$MERKWERK_DESKTOP_SH"
start_window_manager
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
sleep 0.5
/usr/bin/python3 "$@"
INNER
}

# quit_by_keys WID PID: "&Datei", "&Beenden" by keys in the window WID, and the process PID has
# ended within 20 s; otherwise the calling script's `fail`.
quit_by_keys() {
    xdotool windowfocus --sync "$1" || fail "cannot focus the window"
    sleep 0.5
    xdotool key alt+d
    sleep 0.5
    xdotool key b
    for _ in $(seq 1 100); do
        kill -0 "$2" 2>/dev/null || return 0
        sleep 0.2
    done
    fail "still running 20 s after Beenden"
}
