#!/usr/bin/env bash
# The tray menu stays on screen when its rows change while it is open. trayer sits at the top right,
# so the menu opens against the right edge of the screen; a Codex app server that answers only
# once the menu is open then widens the Codex rate-limit row. The menu must still end inside the
# screen, as xwininfo reads it.
# Usage: MenuOnScreenDesktopTest.sh PROGRAM
set -euo pipefail

program=$1
work=$(mktemp -d)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -f "$work/orvane.log" ]; then
        sed 's/^/orvane: /' "$work/orvane.log" >&2
    fi
    exit 1
}

# Runs the command every 0.1 s until it succeeds, for at most the given number of seconds.
eventually() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    for ((try = 0; try < tries; try++)); do
        if "$@" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
export DBUS_SESSION_BUS_ADDRESS=disabled:
export LANG=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY LANGUAGE LC_ALL LC_MESSAGES CODEX_HOME
mkdir -p "$XDG_CONFIG_HOME/orvane" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$work/bin"
chmod 700 "$XDG_RUNTIME_DIR"
echo '{"interfaceLanguage": "en"}' >"$XDG_CONFIG_HOME/orvane/defaults.json"

# The app server the launch asks for the Codex rate limits: it answers once released.
cat >"$work/bin/codex" <<SCRIPT
#!/bin/sh
read -r line
echo '{"id":0,"result":{}}'
read -r line
read -r line
for i in \$(seq 90); do
    [ -e '$work/release' ] && break
    sleep 0.1
done
echo '{"id":1,"result":{"rateLimits":{"primary":{"usedPercent":12.34,"windowDurationMins":300,"resetsAt":4000000000},"secondary":{"usedPercent":1.11,"windowDurationMins":10080,"resetsAt":4000000000}}}}'
exec sleep 30
SCRIPT
chmod 755 "$work/bin/codex"
export PATH=$work/bin:$PATH

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
eventually 10 grep -q '[0-9]' "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
openbox >/dev/null 2>&1 &
pids+=($!)
managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
eventually 10 managed || fail "openbox did not start"
trayer --edge top --align right --widthtype pixel --width 120 --height 28 --SetDockType true \
    --transparent false --expand false >/dev/null 2>&1 &
pids+=($!)
eventually 10 xdotool search --name '^panel$' >/dev/null || fail "trayer did not start"

# A window in front: the tray click path is not what is tested here.
xterm -T "plain" -e sleep 600 >/dev/null 2>&1 &
pids+=($!)
eventually 10 xdotool search --onlyvisible --name '^plain$' >/dev/null || fail "the xterm did not open"
"$program" >"$work/orvane.log" 2>&1 &
pids+=($!)

# The program's visible windows as "id width height x y", one a line, from xwininfo.
windows() {
    local id
    for id in $(xdotool search --onlyvisible --class '^orvane$' 2>/dev/null); do
        xwininfo -id "$id" | awk -v id="$id" '
            /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /^ *Width/ { w = $NF } /^ *Height/ { h = $NF }
            END { print id, w, h, x, y }'
    done
}
trayIcon() { windows | awk '$2 <= 48 && $3 <= 48 { print; exit }' | grep .; }
openMenu() { windows | awk '$3 > 100 && $2 != 280 { print; exit }' | grep .; }
eventually 15 trayIcon >/dev/null || fail "no tray icon in trayer"
read -r _ iconWidth iconHeight iconX iconY < <(trayIcon)

xdotool mousemove $((iconX + iconWidth / 2)) $((iconY + iconHeight / 2)) click 1
eventually 5 openMenu >/dev/null || fail "the tray menu did not open"
read -r menu width _ x _ < <(openMenu)
[ $((x + width)) -le 1280 ] || fail "the menu opened off the screen: $width px wide at x $x"

touch "$work/release"
wider() {
    local now
    read -r _ now _ < <(openMenu)
    [ "$now" -gt "$width" ]
}
eventually 10 wider || fail "the Codex row did not widen the open menu ($width px)"
sleep 0.3
read -r shown newWidth height newX y < <(openMenu)
[ "$shown" = "$menu" ] || fail "the open menu was replaced"
[ "$newX" -ge 0 ] && [ $((newX + newWidth)) -le 1280 ] && [ $((y + height)) -le 800 ] \
    || fail "the widened menu runs off the screen: $newWidth x $height at $newX,$y (was $width px at x $x)"
[ $((newX + newWidth)) -eq $((x + width)) ] \
    || fail "the menu left the screen edge it stood against: right edge $((newX + newWidth)), was $((x + width))"
echo "PASS"
