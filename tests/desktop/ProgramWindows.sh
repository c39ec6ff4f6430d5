# Sourced after DesktopSession.sh by the desktop tests and bench/idle-cost.sh: the windows the
# program shows, found by their sizes, and the user's steps on them.

# The program's visible windows as "id width height x y", one a line.
windows() {
    local id shape
    for id in $(findWindows --onlyvisible --class '^orvane$'); do
        # A menu closed since the search has no geometry left.
        shape=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
        eval "$shape"
        echo "$WINDOW $WIDTH $HEIGHT $X $Y"
    done
}
trayIcon() { windows | awk '$2 <= 48 && $3 <= 48 { print; exit 0 }' | grep .; }
# The panel is 280 points wide; the menu is wider.
panel() { windows | awk '$2 == 280 && $3 > 100' | grep .; }
openMenu() { windows | awk '$3 > 100 && $2 != 280 { print; exit }' | grep .; }
noMenu() { ! openMenu >/dev/null; }
noPanel() { ! panel >/dev/null; }

# Starts the program under test, its process id in $application, its output in $work/orvane.log.
startProgram() {
    "$1" >"$work/orvane.log" 2>&1 &
    application=$!
    pids+=("$application")
}

# A click in the middle of the tray icon.
pressIcon() {
    local iconWidth iconHeight iconX iconY
    read -r _ iconWidth iconHeight iconX iconY < <(trayIcon) || fail "no tray icon"
    xdotool mousemove $((iconX + iconWidth / 2)) $((iconY + iconHeight / 2)) click 1
}

# Opens the tray menu with a click on the icon.
clickIcon() {
    pressIcon
    eventually 5 openMenu >/dev/null || fail "the tray menu did not open"
    sleep 0.3
}

# Our popups besides the tray icon and the panel, as windows() lists them, and their number.
popupWindows() { windows | awk '!($2 <= 48 && $3 <= 48) && $2 != 280'; }
popups() { popupWindows | wc -l; }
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

# Saves the pixels of the window a function above finds (panel, openMenu) to the given file.
windowShot() {
    local width height x y
    read -r _ width height x y < <("$1") || fail "no $1 to photograph"
    import -window root -crop "${width}x${height}+${x}+${y}" "$2"
}
panelShot() { windowShot panel "$1"; }

# Quits the program with ctrl+q in its tray menu: it must end, with status 0.
quitProgram() {
    clickIcon
    xdotool key ctrl+q
    eventually 10 sh -c "! kill -0 $application" || fail "Quit did not end the program"
    local status=0
    wait "$application" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
