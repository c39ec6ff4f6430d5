#!/usr/bin/env bash
# The tray menu stays on screen when its rows change while it is open. trayer sits at the top right,
# so the menu opens against the right edge of the screen; a Codex app server that answers only
# once the menu is open then widens the Codex rate-limit row. The menu must still end inside the
# screen.
# Usage: MenuOnScreenDesktopTest.sh PROGRAM
set -euo pipefail

program=$1
. "$(dirname "$0")/DesktopSession.sh"
. "$(dirname "$0")/ProgramWindows.sh"
unset CODEX_HOME
mkdir -p "$work/bin"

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

# A window in front: the tray click path is not what is tested here.
openXterm plain
startProgram "$program"
eventually 15 trayIcon >/dev/null || fail "no tray icon in trayer"

clickIcon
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
