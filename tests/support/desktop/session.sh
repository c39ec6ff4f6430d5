# A desktop of its own for a script that drives the real program, sourced by the desktop tests and
# bench/idle-cost.sh. Sourcing it makes $work (a temporary folder, or the one the script set),
# removed at exit with every process in $pids, and the helpers below.

work=${work:-$(mktemp -d)}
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

# Runs the command every $poll seconds (0.1 unless set) until it succeeds, for at most the given
# number of seconds.
eventually() {
    local seconds=$1 interval=${poll:-0.1}
    shift
    local tries
    tries=$(awk -v s="$seconds" -v i="$interval" 'BEGIN { printf "%d", s / i }')
    for ((try = 0; try < tries; try++)); do
        if "$@" 2>/dev/null; then
            return 0
        fi
        sleep "$interval"
    done
    return 1
}

# A clean home in $work, settings in English, no session bus (Qt would start one of its own otherwise).
desktop_home() {
    export HOME=$work/home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
    export XDG_RUNTIME_DIR=$work/runtime
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    export LANG=C.UTF-8
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY LANGUAGE LC_ALL LC_MESSAGES
    mkdir -p "$XDG_CONFIG_HOME/orvane" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    echo '{"interfaceLanguage": "en"}' >"$XDG_CONFIG_HOME/orvane/defaults.json"
}

# Xvfb on a display number of its own (1280x800), openbox, and trayer as the tray host at the top right.
desktop_start() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    pids+=($!)
    eventually 10 grep -q '[0-9]' "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
    openbox >/dev/null 2>&1 &
    pids+=($!)
    eventually 10 desktop_managed || fail "openbox did not start"
    trayer --edge top --align right --widthtype pixel --width 120 --height 28 --SetDockType true \
        --transparent false --expand false >/dev/null 2>&1 &
    pids+=($!)
    eventually 10 xdotool search --name '^panel$' >/dev/null || fail "trayer did not start"
}

desktop_managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# An xterm with this title that stays open.
desktop_xterm() {
    xterm -T "$1" -e sleep 100000 >/dev/null 2>&1 &
    pids+=($!)
    eventually 10 xdotool search --onlyvisible --name "^$1\$" >/dev/null || fail "xterm $1 did not open"
}

# The program's visible windows as "id width height x y", one a line, as xwininfo reads them.
desktop_windows() {
    local id
    for id in $(xdotool search --onlyvisible --class '^orvane$' 2>/dev/null); do
        xwininfo -id "$id" | awk -v id="$id" '
            /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /^ *Width/ { w = $NF } /^ *Height/ { h = $NF }
            END { print id, w, h, x, y }'
    done
}
desktop_tray_icon() { desktop_windows | awk '$2 <= 48 && $3 <= 48 { print; exit }' | grep .; }
