# Sourced by the desktop tests: the windows the program shows, found by their sizes.

# The program's visible windows as "id width height x y", one a line.
windows() {
    local id
    for id in $(xdotool search --onlyvisible --class '^orvane$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        echo "$WINDOW $WIDTH $HEIGHT $X $Y"
    done
}
trayIcon() { windows | awk '$2 <= 48 && $3 <= 48 { print; exit 0 } END { }' | grep .; }
# The panel is 280 points wide; the menu is wider.
panel() { windows | awk '$2 == 280 && $3 > 100' | grep .; }
openMenu() { windows | awk '$3 > 100 && $2 != 280 { print; exit }' | grep .; }
noMenu() { ! openMenu >/dev/null; }
noPanel() { ! panel >/dev/null; }

# Starts a program in the background, to be ended with the test; its process id is in $started.
start() {
    "$@" >/dev/null 2>&1 &
    started=$!
    pids+=("$started")
}

# Starts the program under test; its output goes to $work/orvane.log.
startProgram() {
    "$1" >"$work/orvane.log" 2>&1 &
    application=$!
    pids+=("$application")
}

# Opens the tray menu with a click on the icon.
clickIcon() {
    local iconWidth iconHeight iconX iconY
    read -r _ iconWidth iconHeight iconX iconY < <(trayIcon) || fail "no tray icon"
    xdotool mousemove $((iconX + iconWidth / 2)) $((iconY + iconHeight / 2)) click 1
    eventually 5 openMenu >/dev/null || fail "the tray menu did not open"
    sleep 0.3
}

# Our popups besides the tray icon and the panel.
popups() { windows | awk '!($2 <= 48 && $3 <= 48) && $2 != 280' | wc -l; }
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
