# A desktop of its own for a shell test that drives the real program: Xvfb on a free display,
# openbox, trayer as the tray host, a temporary home with English settings and no session bus.
# Source it, then call `startDesktop`; everything started through `started` ends with the test.
# shellcheck shell=bash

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

# Starts a program in the background, to be ended with the test; its process id is in $started.
start() {
    "$@" >/dev/null 2>&1 &
    started=$!
    pids+=("$started")
}

startDesktop() {
    export HOME=$work/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export XDG_RUNTIME_DIR=$work/runtime
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    export LANG=C.UTF-8
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY LANGUAGE LC_ALL LC_MESSAGES
    mkdir -p "$XDG_CONFIG_HOME/orvane" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    echo '{"interfaceLanguage": "en"}' >"$XDG_CONFIG_HOME/orvane/defaults.json"

    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    eventually 10 grep -q '[0-9]' "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(tr -d '[:space:]' <"$work/display")

    start openbox
    managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
    eventually 10 managed || fail "openbox did not start"
    start trayer --edge top --align right --widthtype pixel --width 120 --height 28 --SetDockType true \
        --transparent false --expand false
    eventually 10 xdotool search --name '^panel$' >/dev/null || fail "trayer did not start"
}

# Starts the program under test; its output goes to $work/orvane.log.
startProgram() {
    "$1" >"$work/orvane.log" 2>&1 &
    application=$!
    pids+=("$application")
}

# The program's visible windows as "id width height x y", one a line.
programWindows() {
    local id
    for id in $(xdotool search --onlyvisible --class '^orvane$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        echo "$WINDOW $WIDTH $HEIGHT $X $Y"
    done
}
# The panel is 280 points wide; the menu is wider.
panel() { programWindows | awk '$2 == 280 && $3 > 100' | grep .; }
trayIcon() { programWindows | awk '$2 <= 48 && $3 <= 48 { print; exit 0 }' | grep .; }
openMenu() { programWindows | awk '$3 > 100 && $2 != 280 { print; exit }' | grep .; }
noMenu() { ! openMenu >/dev/null; }

# Opens the tray menu with a click on the icon.
clickIcon() {
    local iconWidth iconHeight iconX iconY
    read -r _ iconWidth iconHeight iconX iconY < <(trayIcon) || fail "no tray icon"
    xdotool mousemove $((iconX + iconWidth / 2)) $((iconY + iconHeight / 2)) click 1
    eventually 5 openMenu >/dev/null || fail "the tray menu did not open"
    sleep 0.3
}

# Our popups besides the tray icon and the panel.
popups() { programWindows | awk '!($2 <= 48 && $3 <= 48) && $2 != 280' | wc -l; }
noPopups() { [ "$(popups)" -eq 0 ]; }
twoPopups() { [ "$(popups)" -eq 2 ]; }

# Whether the tray menu offers sessions to choose: its second row that can be chosen opens the
# session submenu, which is there only while the window's agent is recognised (the first row is the
# attach submenu). With a file name, the screen is saved there with the menu open.
sessionsOffered() {
    clickIcon
    xdotool key Down Down Right
    local offered=0
    eventually 2 twoPopups || offered=1
    if [ -n "${1:-}" ]; then
        import -window root "$1"
    fi
    xdotool key Escape Escape
    eventually 5 noPopups || fail "the menu stayed open"
    return "$offered"
}

# The geometry of a window as "x y width height".
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# Whether the panel is docked beside the given window, 10 pixels off its right or left edge.
besideWindow() {
    local x hostX hostWidth
    read -r _ _ _ x _ < <(panel) || return 1
    read -r hostX _ hostWidth _ < <(geometry "$1") || return 1
    [ "$x" -eq $((hostX + hostWidth + 10)) ] || [ "$x" -eq $((hostX - 290)) ]
}

# Saves the panel's pixels to the given file.
panelShot() {
    local width height x y
    read -r _ width height x y < <(panel) || fail "no panel to photograph"
    import -window root -crop "${width}x${height}+${x}+${y}" "$1"
}
