#!/usr/bin/env bash
# The real program on a desktop of its own (Xvfb, openbox, trayer as the tray host, two xterms):
# the tray icon appears, a click opens its menu, choosing the xterm behind docks the panel beside it,
# the language rows change the texts, "Hide panel" hides the panel and Quit ends the process with
# status 0.
# Usage: ApplicationDesktopTest.sh PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail

program=$1
screenshots=${2:-}
. "$(dirname "$0")/DesktopSession.sh"
. "$(dirname "$0")/ProgramWindows.sh"

openXterm "claude one"
behind=$xtermWindow
openXterm "codex two"
startProgram "$program"
eventually 15 trayIcon >/dev/null || fail "no tray icon in trayer"
eventually 10 panel >/dev/null || fail "the panel did not show"

# The height of the submenu open beside the menu: the popup other than the tallest.
submenuHeight() {
    popupWindows | awk '{ print $3 }' | sort -n | awk 'NR == 1 && n++ == 0 { low = $1 } END { if (NR == 2) print low; else exit 1 }'
}
openSubmenu() {
    clickIcon
    xdotool key "$@"
    eventually 5 submenuHeight >/dev/null || fail "no submenu opened"
    sleep 0.2
    submenuHeight
    xdotool key Escape Escape
    eventually 5 noMenu || fail "the menu stayed open"
}

# The attach menu comes first; it lists the two xterms: with rows as tall as the language menu's
# three, it is shorter than that and taller than half of it.
attachHeight=$(openSubmenu Down Right)
languageHeight=$(openSubmenu Up Up Right)
[ "$attachHeight" -lt "$languageHeight" ] && [ $((attachHeight * 2)) -gt "$languageHeight" ] \
    || fail "the attach menu ($attachHeight px beside the language menu's $languageHeight px) does not list two windows"

# Choosing the other xterm, the one behind, brings it forward with the panel docked beside it.
read -r hostX _ hostWidth _ < <(geometry "$behind")
besideBehind() { [ "$(xdotool getactivewindow)" = "$behind" ] && besideWindow "$behind"; }
clickIcon
xdotool key Down Right
eventually 5 submenuHeight >/dev/null || fail "no attach menu opened"
xdotool key Down Return
eventually 5 noMenu || fail "the menu stayed open after choosing a window"
eventually 5 besideBehind || fail "the panel ($(panel)) is not docked beside the chosen xterm at x $hostX, width $hostWidth"

# The language rows sit just above the status line and Quit, whatever rows come before them.
clickIcon
windowShot openMenu "$work/menu-en.png"
xdotool key Up Up Right
sleep 0.3
xdotool key Return
eventually 5 noMenu || fail "the menu stayed open after choosing a language"
eventually 5 grep -q '"zh-Hans"' "$XDG_CONFIG_HOME/orvane/defaults.json" || fail "choosing 中文 was not saved"
clickIcon
windowShot openMenu "$work/menu-zh.png"
changed=$(compare -metric AE "$work/menu-en.png" "$work/menu-zh.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "the menu's texts did not change with the language"
xdotool key Up Up Right Down Return
eventually 5 grep -q '"en"' "$XDG_CONFIG_HOME/orvane/defaults.json" || fail "choosing English was not saved"
eventually 5 noMenu || fail "the menu stayed open"

# "Hide panel" is the ninth row from the bottom among those that can be chosen.
clickIcon
xdotool key Up Up Up Up Up Up Up Up Up Return
eventually 5 noPanel || fail "Hide panel left the panel on screen"

if [ -n "$screenshots" ]; then
    mkdir -p "$screenshots"
    cp "$work/menu-en.png" "$work/menu-zh.png" "$screenshots/"
fi

quitProgram
echo "PASS"
