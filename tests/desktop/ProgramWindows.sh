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
