#!/usr/bin/env bash
# The real program's panel in the dark look as the compositor goes and comes: started under picom it
# is translucent with clear corners; picom stopping makes it opaque, its ground the look's own
# backdrop colour and its corners cut, with no black corners; picom starting again makes it
# translucent again. Then the same for a program started on a desktop without a compositor, under
# which picom starts. The panel opacity is below the default, so a ground taken from the light
# palette or an opacity applied to an opaque window shows.
# Usage: PanelSurfaceDesktopTest.sh PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail

program=$1
screenshots=${2:-}
. "$(dirname "$0")/DesktopSession.sh"
. "$(dirname "$0")/ProgramWindows.sh"
# The desktop's look without a settings service: dark.
export GTK_THEME=Adwaita:dark
echo '{"interfaceLanguage": "en", "onlyForeground": false, "backgroundOpacity": 0.45}' \
    >"$XDG_CONFIG_HOME/orvane/defaults.json"
xsetroot -solid '#2f5f9f'
openXterm "build — claude" -geometry 80x30+60+120

picom=
startPicom() {
    start picom --backend xrender --config "$work/picom.conf"
    picom=$started
}
stopPicom() {
    kill "$picom"
    wait "$picom" 2>/dev/null || true
}
printf 'shadow = false;\nfading = false;\n' >"$work/picom.conf"
startPicom
# picom makes the window that then owns its selection; the program is to start composited.
eventually 10 findWindows --classname '^picom$' >/dev/null || fail "picom did not start"
sleep 0.3

startProgram "$program"
panelX= panelY= panelHeight=
placed() {
    eventually 15 panel >/dev/null || fail "the panel did not show"
    read -r _ _ panelHeight panelX panelY < <(panel)
}
placed

# The panel's top left corner pixel, the desktop just left of the panel, and the ground in the
# middle of the panel's bottom padding, where no text is.
corner= gap= body=
sample() {
    import -window root "$work/root.png"
    read -r corner gap body < <(convert "$work/root.png" -format \
        "%[pixel:p{$((panelX + 1)),$((panelY + 1))}] %[pixel:p{$((panelX - 4)),$((panelY + 20))}] %[pixel:p{$((panelX + 140)),$((panelY + panelHeight - 6))}]\n" info:)
}
shot() {
    if [ -n "$screenshots" ]; then
        mkdir -p "$screenshots"
        cp "$work/root.png" "$screenshots/surface-$1.png"
    fi
}
# The dark look's backdrop colour at full density.
ground='srgb(38,38,40)'
red() { local value=${1#srgb(}; echo "${value%%,*}"; }
opaque() { sample && [ "$corner" = "$gap" ] && [ "$body" = "$ground" ]; }
# The desktop shows through the dark backdrop: the ground lies between the opaque one and the
# desktop beside the panel.
translucent() {
    sample && [ "$corner" = "$gap" ] && [ "$(red "$body")" -gt "$(red "$ground")" ] \
        && [ "$(red "$body")" -lt "$(red "$gap")" ]
}

eventually 10 translucent || fail "under picom: corner $corner beside $gap, ground $body"
shot translucent

stopPicom
eventually 10 opaque || fail "picom stopped: corner $corner beside $gap, ground $body (wanted $ground)"
shot opaque

startPicom
eventually 10 translucent || fail "picom started again: corner $corner beside $gap, ground $body"
shot translucent-again

stopPicom
kill "$application"
wait "$application" 2>/dev/null || true
startProgram "$program"
placed
eventually 10 opaque || fail "started without a compositor: corner $corner beside $gap, ground $body (wanted $ground)"
startPicom
eventually 10 translucent || fail "picom started under the program: corner $corner beside $gap, ground $body"
echo "PASS"
