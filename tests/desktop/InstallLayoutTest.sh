#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed program there: it must find its
# modes module and its desktop module in lib/orvane and say plainly that there is no display to
# show the meter on.
# Usage: InstallLayoutTest.sh BUILD_FOLDER
set -euo pipefail

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/orvane share/applications/orvane.desktop share/icons/hicolor/scalable/apps/orvane.svg \
    share/orvane/orvane.svg; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/orvane" ] || fail "bin/orvane is not executable"
grep -qx "Exec=\"$prefix/bin/orvane\"" "$prefix/share/applications/orvane.desktop" \
    || fail "the launcher entry does not start the installed program"

home=$prefix/home
mkdir -p "$home"
status=0
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" DBUS_SESSION_BUS_ADDRESS=disabled: "$prefix/bin/orvane" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "without a display the program ended with status $status: $output"
case "$output" in
*"no X display"*) ;;
*) fail "without a display the program said: $output" ;;
esac
echo "PASS"
