#!/usr/bin/env bash
# The Debian package as users meet it: built and judged by lintian (scripts/package), installed
# with apt-get, used by two fresh users made for the test (each with its own empty home), and
# purged again. It installs into the machine's /usr and makes users, so it runs only as root on
# a throw-away machine: CI (CI=true), or where MERKWERK_PACKAGE_CHECK=1 says the machine may be
# changed. Everything it made goes again, the package included.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "$(id -u)" -ne 0 ] || { [ "${CI:-}" != true ] && [ "${MERKWERK_PACKAGE_CHECK:-}" != 1 ]; }; then
    echo "package check skipped: it installs the package and makes users (root with CI=true or MERKWERK_PACKAGE_CHECK=1)"
    exit 0
fi
if dpkg-query -W -f='${Status}' merkwerk 2>/dev/null | grep -q 'ok installed'; then
    echo "package check: merkwerk is installed on this machine already; not touching it" >&2
    exit 1
fi

work=$(mktemp -d)
chmod 755 "$work"
users=()
cleanup() {
    for u in "${users[@]}"; do
        userdel "$u" 2>/dev/null || true
    done
    if dpkg-query -W -f='${Status}' merkwerk 2>/dev/null | grep -q 'ok installed'; then
        apt-get purge -y -qq merkwerk >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package check: $*" >&2; exit 1; }

# /usr as a list of paths with type, size and modification time (caches of triggers change
# times: compare paths only across install and purge, all of it across a user's run).
usr_listing() { find /usr -xdev -printf '%p %y %s %T@\n' | LC_ALL=C sort; }
usr_paths() { find /usr -xdev -printf '%p\n' | LC_ALL=C sort; }

echo "== package: build and lintian"
./scripts/package "$work"
deb=$(ls "$work"/merkwerk_*_amd64.deb)

install_package() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || {
        cat "$work/apt.log"
        fail "apt-get install failed"
    }
}

usr_paths >"$work/usr-before-install"
echo "== package: apt-get install"
install_package
dpkg -L merkwerk >"$work/package-files"

echo "== package: the installed desktop entry and AppStream entry"
# desktop-file-validate reports warnings and still succeeds; appstreamcli names each finding
# by its first letter (E error, W warning, I info, P pedantic).
said=$(desktop-file-validate /usr/share/applications/merkwerk.desktop 2>&1)
[ -z "$said" ] || fail "desktop-file-validate: $said"
said=$(appstreamcli validate --no-net /usr/share/metainfo/io.github.merkwerk.merkwerk.metainfo.xml 2>&1) ||
    fail "appstreamcli validate: $said"
! grep -E '^[EW]:' <<<"$said" || fail "appstreamcli validate: $said"
echo "$said"

cp tests/package/as_user.sh tests/support/desktop.sh "$work/"
chmod 644 "$work/as_user.sh" "$work/desktop.sh"
# Made here, not in a subshell, so that cleanup knows them.
new_user() {
    local name=$1
    useradd --no-create-home --home-dir "$work/$name" --shell /bin/bash --user-group "$name"
    users+=("$name")
    mkdir -m 700 "$work/$name"
    chown "$name:" "$work/$name"
}
# A login's world: the user's own home and nothing of ours in the environment.
as_user() {
    local name=$1
    shift
    runuser -u "$name" -- env -i HOME="$work/$name" USER="$name" LOGNAME="$name" \
        PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 bash "$work/as_user.sh" "$@"
}

usr_listing >"$work/usr-before-run"
first=mwpkga$$
second=mwpkgb$$
new_user "$first"
new_user "$second"
echo "== package: as $first"
as_user "$first" convert
as_user "$first" toggle
as_user "$first" types
[ "$(cat "$work/$first/.config/merkwerk/vokabel.ini")" = $'[merkwerk]\r\ndateityp=0\r' ] ||
    fail "$first's settings file: $(od -c "$work/$first/.config/merkwerk/vokabel.ini")"
echo "== package: as $second"
[ ! -e "$work/$second/.config" ] || fail "$second has settings before starting the program"
# The second user starts from the defaults, not from the first one's setting: the same key
# press switches the file type off again (it would switch the first one's setting on).
as_user "$second" toggle
[ "$(cat "$work/$second/.config/merkwerk/vokabel.ini")" = $'[merkwerk]\r\ndateityp=0\r' ] ||
    fail "$second's settings file: $(od -c "$work/$second/.config/merkwerk/vokabel.ini")"
as_user "$second" types
usr_listing >"$work/usr-after-run"
diff "$work/usr-before-run" "$work/usr-after-run" || fail "the users' runs changed /usr"

# Neither removing nor purging leaves a file of the package, or a folder it brought.
check_gone() {
    local left=() f
    while IFS= read -r f; do
        [ "$f" = /. ] && continue
        if [ -L "$f" ] || [ -f "$f" ]; then
            left+=("$f")
        elif [ -d "$f" ] && ! grep -qxF "$f" "$work/usr-before-install"; then
            left+=("$f/")
        fi
    done <"$work/package-files"
    [ ${#left[@]} -eq 0 ] || fail "left after $1: ${left[*]}"
    usr_paths | diff "$work/usr-before-install" - || fail "/usr after $1 is not as before the installation"
}
# Without conffiles, removing forgets the package wholly: it is installed once more to be purged.
for step in remove purge; do
    [ "$step" = remove ] || install_package
    echo "== package: apt-get $step"
    DEBIAN_FRONTEND=noninteractive apt-get "$step" -y -qq merkwerk >"$work/apt.log" 2>&1 || {
        cat "$work/apt.log"
        fail "apt-get $step failed"
    }
    check_gone "$step"
done
dpkg-query -W -f='${Status}\n' merkwerk 2>/dev/null | grep -qv 'not-installed' && fail "dpkg still knows merkwerk"
echo "== package: all checks passed"
