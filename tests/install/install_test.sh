#!/usr/bin/env bash
# Installs the built program for a user whose home, data folder and prefix are temporary
# folders, checks what the installation laid out, starts the installed program on a real X
# server (Xvfb) and ends it through its menu, installs once more over it, uninstalls with the
# documented command, and compares: prefix and home must be as they were, byte for byte.
# Usage: install_test.sh <build dir> <source dir>
set -euo pipefail

build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

# The user's world: what the installation may touch. The program's run gets folders of its own.
world=$tmp/world
export HOME=$world/home XDG_DATA_HOME=$world/data
prefix="$world/opt dir/merkwerk" # a blank, as many home folders have
mkdir -p "$HOME/.local/bin" "$XDG_DATA_HOME/applications" "$world/opt dir"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$XDG_DATA_HOME/applications/other.desktop"

snapshot() {
    (cd "$world" && find . -printf '%y %m %p -> %l\n' | sort && find . -type f -exec md5sum {} + | sort)
}
before=$(snapshot)
install() { cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; return 1; }; }

install || fail "cmake --install failed"

# The program, its link and the sample lessons.
exe=$prefix/bin/Merkwerk
[ -x "$exe" ] || fail "no executable $exe"
[ "$(readlink "$HOME/.local/bin/merkwerk")" = "$exe" ] || fail "$HOME/.local/bin/merkwerk does not point at $exe"
[ -x "$prefix/bin/merkwerk-uninstall" ] || fail "no uninstaller"
# The converter beside it, linked for the terminal, and working on the installed samples.
[ "$(readlink "$HOME/.local/bin/merkwerk-convert")" = "$prefix/bin/merkwerk-convert" ] ||
    fail "$HOME/.local/bin/merkwerk-convert does not point at the installed converter"
"$HOME/.local/bin/merkwerk-convert" "$prefix/share/merkwerk/examples/deutsch-englisch.lek" "$tmp/sample.csv" \
    2>/dev/null || fail "the installed converter does not run"
grep -q '^Vokabel,Bedeutungen,Bemerkung,Lektion' "$tmp/sample.csv" || fail "the converter wrote no CSV"
cmp -s "$src/examples/deutsch-englisch.lek" "$prefix/share/merkwerk/examples/deutsch-englisch.lek" ||
    fail "sample lessons not installed"

# The desktop entry: valid, German, in the menu's categories, starting the installed program.
entry=$XDG_DATA_HOME/applications/merkwerk.desktop
[ -f "$entry" ] || fail "no desktop entry"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
for line in "Name=Merkwerk" "Categories=Education;Languages;" "Icon=merkwerk" "Exec=\"$exe\" %f"; do
    grep -qxF "$line" "$entry" || fail "desktop entry lacks the line $line"
done
grep -q '^Comment=.*Vokabeln' "$entry" || fail "desktop entry has no German comment"
grep -q '^MimeType=' "$entry" && fail "the menu entry claims lesson files; that is the program's own switch"

# The icons: a PNG of each size, and the scalable one.
for side in 16 22 24 32 48 64 128 256; do
    png=$XDG_DATA_HOME/icons/hicolor/${side}x$side/apps/merkwerk.png
    [ -f "$png" ] || fail "no icon $png"
    read -r -a head <<<"$(od -An -tu1 -N24 "$png" | tr -s ' \n' ' ')"
    [ "${head[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "$png is no PNG"
    width=$(((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19]))
    height=$(((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23]))
    [ "$width x $height" = "$side x $side" ] || fail "$png is $width x $height"
done
grep -q '<svg' "$XDG_DATA_HOME/icons/hicolor/scalable/apps/merkwerk.svg" || fail "no scalable icon"

# The installed program starts on a real X server and ends through "&Datei", "&Beenden".
run=$tmp/run
(
    . "$src/tests/support/desktop.sh"
    desktop_home "$run"
    on_display bash -s "$exe" <<'INNER'
set -u
. "$MERKWERK_DESKTOP_SH"
"$1" &
pid=$!
fail() { echo "install_test: $*" >&2; kill "$pid" 2>/dev/null; exit 1; }
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Merkwerk$' | head -n 1)
[ -n "$wid" ] || fail "no window titled Merkwerk within 20 s"
quit_by_keys "$wid" "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit status $rc"
INNER
) || fail "the installed program did not start and end cleanly"
grep -qF "\"$exe\"" "$run/data/merkwerk/registry.reg" || fail "the file-type binding does not name $exe"

# Installing again over it is fine; uninstalling then removes both and leaves all as it was.
install || fail "second cmake --install failed"
"$src/scripts/uninstall" "$prefix" >/dev/null || fail "uninstall failed"
diff <(echo "$before") <(snapshot) >&2 || fail "uninstall did not leave prefix and home as they were"

# Another program's file in the way: nothing is installed, nothing overwritten.
echo "not ours" >"$HOME/.local/bin/merkwerk"
install 2>/dev/null && fail "installed over another program's ~/.local/bin/merkwerk"
[ "$(cat "$HOME/.local/bin/merkwerk")" = "not ours" ] || fail "another program's file was overwritten"
[ -e "$prefix" ] && fail "a refused installation left $prefix"
echo "install_test: installed, started, ended with status 0, removed without a trace"
