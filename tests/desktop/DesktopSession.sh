# Sourced by the desktop tests that drive the real program, and by bench/idle-cost.sh: a clean home
# with settings in English and no session bus, and a desktop of its own (Xvfb on a free display
# number, so tests run side by side, openbox and trayer as the tray host). Whatever is added to
# `pids` ends with the script, and `work` is removed: a new folder in $workParent when the script
# set it before sourcing this (in $TMPDIR or /tmp otherwise), never one that was there before.

work=$(mktemp -d "${workParent:-${TMPDIR:-/tmp}}/orvane-desktop-XXXXXX")
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        # A stopped process takes the signal only once it goes on.
        kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || true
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

# A command that stops the script under `set -e` says where, as a check that fails does; what fails
# inside a command substitution is told by the command that used it.
set -E
trap '[ "$BASH_SUBSHELL" -gt 0 ] || fail "stopped at ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND"' ERR

# Runs the command every $poll seconds (0.1 unless set) until it succeeds, for at most the given
# number of seconds.
eventually() {
    local seconds=$1 interval=${poll:-0.1}
    shift
    local try tries
    tries=$(awk -v s="$seconds" -v i="$interval" 'BEGIN { printf "%d", s / i }')
    for ((try = 0; try < tries; try++)); do
        if "$@" 2>/dev/null; then
            return 0
        fi
        sleep "$interval"
    done
    return 1
}

# Starts a program in the background, to be ended with the script; its process id is in $started.
start() {
    "$@" >/dev/null 2>&1 &
    started=$!
    pids+=("$started")
}

# `xdotool search` with these arguments, its windows one a line; fails when none matches. The search
# walks every window of the server, and Xlib ends it at the first one destroyed meanwhile (the
# program drops a closed menu's windows): such a search is made again.
findWindows() {
    local output attempt
    for ((attempt = 0; attempt < 20; attempt++)); do
        if output=$(xdotool search "$@" 2>&1); then
            grep -E '^[0-9]+$' <<<"$output"
            return 0
        fi
        if ! grep -q 'X Error' <<<"$output"; then
            return 1
        fi
    done
    return 1
}

# Whether the process has connected to a server. A window's number comes from the slot the server
# gave its client, the lowest free one when it connected; waiting for an xterm's connection before
# polling for its window keeps the polls from taking that slot first.
connected() { ls -l "/proc/$1/fd" | grep -q 'socket:'; }

# Opens an xterm with this title that stays open, with any further xterm options (-geometry…);
# its process id is in $started, its window in $xtermWindow once it shows.
openXterm() {
    local title=$1
    shift
    start xterm -T "$title" "$@" -e sleep infinity
    eventually 10 connected "$started" || fail "xterm $title did not connect"
    eventually 10 findWindows --onlyvisible --name "^$title\$" >/dev/null || fail "xterm $title did not open"
    xtermWindow=$(findWindows --onlyvisible --name "^$title\$" | head -1)
}

# Qt would start a session bus of its own without DBUS_SESSION_BUS_ADDRESS.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
export DBUS_SESSION_BUS_ADDRESS=disabled:
export LANG=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY LANGUAGE LC_ALL LC_MESSAGES
mkdir -p "$XDG_CONFIG_HOME/orvane" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
echo '{"interfaceLanguage": "en"}' >"$XDG_CONFIG_HOME/orvane/defaults.json"

start Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display"
eventually 10 grep -q '[0-9]' "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")

# Starts a program of the desktop, its output added to the log, and waits at most the given number
# of seconds until the check passes. A program that ended before is started again: a server that has
# just announced its display can still refuse a client while other servers start (seen with twenty
# desktops starting at once), and a machine busy with many of them can take seconds.
# Usage: startUntil SECONDS LOG CHECK PROGRAM [ARGUMENT...]
startUntil() {
    local seconds=$1 log=$2 check=$3
    shift 3
    local pid='' try tries
    tries=$((seconds * 10))
    for ((try = 0; try < tries; try++)); do
        if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
            "$@" >>"$log" 2>&1 &
            pid=$!
            pids+=("$pid")
        fi
        if "$check" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}
managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
startUntil 30 "$work/openbox.log" managed openbox || fail "openbox did not start: $(cat "$work/openbox.log")"
trayerShows() { findWindows --name '^panel$' >/dev/null; }
startUntil 30 "$work/trayer.log" trayerShows trayer --edge top --align right --widthtype pixel --width 120 \
    --height 28 --SetDockType true --transparent false --expand false \
    || fail "trayer did not start: $(cat "$work/trayer.log")"
