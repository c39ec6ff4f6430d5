#!/usr/bin/env bash
# The real program on a desktop of its own (Xvfb, openbox, trayer, an xterm to dock beside) while
# its files fail under it:
#   settings-folder  a folder stands where defaults.json belongs
#   settings-full    the settings folder is on a full disk
#   cache-full       the data folder fills up; reading waits for room, then catches up
#   cache-unopened   the data folder cannot be made: the panel says the cache cannot be opened
#   cache-replaced   the cache is deleted, later overwritten with garbage
# The cases on a full disk mount a small tmpfs in a mount namespace of their own (root only); they
# are skipped (status 77) where that is not allowed.
# Usage: FaultDesktopTest.sh CASE PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail

case=$1
program=$2
screenshots=${3:-}
skipped=77

case "$case" in
settings-full | cache-full)
    if [ -z "${ORVANE_OWN_MOUNTS:-}" ]; then
        # Mounts made in here vanish with the test, whatever way it ends.
        unshare --mount --propagation private true 2>/dev/null || exit $skipped
        exec env ORVANE_OWN_MOUNTS=1 unshare --mount --propagation private bash "$0" "$@"
    fi
    ;;
esac

. "$(dirname "$0")/DesktopSession.sh"
. "$(dirname "$0")/ProgramWindows.sh"
# The small disks go before the folders they are mounted on.
unmountSmallDisks() {
    grep -o " $work/[^ ]*" /proc/self/mounts | sort -r | xargs -r umount -l 2>/dev/null || true
}
trap 'unmountSmallDisks; cleanup' EXIT
config=$XDG_CONFIG_HOME/orvane
data=$XDG_DATA_HOME/orvane
cache=$data/usage-v2.sqlite
logs=$HOME/.codex/sessions/$(date -u +%Y/%m/%d)
mkdir -p "$logs"

# A tmpfs of the given size at the folder; false where mounting is not allowed.
smallDisk() {
    mkdir -p "$1"
    mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null
}
# Fills the folder's disk but for about the given number of KiB.
fillUpBut() {
    local free
    free=$(df -k --output=avail "$1" | tail -1)
    if [ "$free" -gt "$2" ]; then
        dd if=/dev/zero of="$1/filler" bs=1024 count=$((free - $2)) 2>/dev/null || true
    fi
}

# A Codex session log of the given number of responses of 100 input and 10 output tokens each,
# written an hour ago: COUNT ID FILE.
codexLog() {
    awk -v count="$1" -v id="$2" -v start="$(date -u -d '1 hour ago' +%Y-%m-%dT%H:%M:%S)" 'BEGIN {
        printf "{\"timestamp\":\"%s.000Z\",\"type\":\"session_meta\",\"payload\":{\"id\":\"%s\",\"cwd\":\"/home/user/app\"}}\n", start, id
        printf "{\"timestamp\":\"%s.000Z\",\"type\":\"turn_context\",\"payload\":{\"turn_id\":\"%s\",\"cwd\":\"/home/user/app\",\"model\":\"gpt-test\"}}\n", start, id
        for (i = 1; i <= count; i++) {
            printf "{\"timestamp\":\"%s.%03dZ\",\"type\":\"event_msg\",\"payload\":{\"type\":\"token_count\",\"info\":{\"total_token_usage\":{\"input_tokens\":%d,\"cached_input_tokens\":0,\"output_tokens\":%d,\"reasoning_output_tokens\":0},\"last_token_usage\":{\"input_tokens\":100,\"cached_input_tokens\":0,\"output_tokens\":10,\"reasoning_output_tokens\":0}},\"note\":\"%0300d\"}}\n", start, i % 1000, 100 * i, 10 * i, i
        }
    }' >"$3"
}
# Appends one more response to a log written by codexLog with COUNT responses: COUNT FILE.
oneMore() {
    local next=$(($1 + 1))
    printf '{"timestamp":"%s.500Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":%d,"cached_input_tokens":0,"output_tokens":%d,"reasoning_output_tokens":0},"last_token_usage":{"input_tokens":100,"cached_input_tokens":0,"output_tokens":10,"reasoning_output_tokens":0}}}}\n' \
        "$(date -u -d '30 minutes ago' +%Y-%m-%dT%H:%M:%S)" $((100 * next)) $((10 * next)) >>"$2"
}
# What the cache holds, row by row, in a form two caches can be compared in.
cacheRows() {
    sqlite3 -readonly "$1" "SELECT event_key,ts,project,model,input,cached,output,reasoning,speed,reset,session
        FROM usage ORDER BY event_key; SELECT * FROM thread_usage ORDER BY 1,2;
        SELECT id,project,model,running,updated FROM sessions ORDER BY id;"
}
digest() { if [ -f "$1" ]; then sha256sum <"$1"; else echo none; fi; }
usageRows() { sqlite3 -readonly "$1" "SELECT COUNT(*) FROM usage"; }
hasRows() { [ "$(usageRows "$1")" -eq "$2" ]; }

# The xterm to dock beside.
startHost() {
    openXterm "codex work"
    host=$xtermWindow
}
running() { kill -0 "$application" 2>/dev/null; }

# The width in pixels of the ink on the panel's last text row (under "Today's models").
lastRowInkWidth() {
    local width height x y
    read -r _ width height x y < <(panel)
    import -window root -crop "$((width - 28))x18+$((x + 14))+$((y + height - 31))" "$work/row.png"
    convert "$work/row.png" -colorspace gray -threshold 60% -negate -trim -format '%w' info: 2>/dev/null
}

wideLastRow() {
    local width
    width=$(lastRowInkWidth) && [ "$width" -gt 150 ]
}

shot() {
    if [ -n "$screenshots" ]; then
        mkdir -p "$screenshots"
        import -window root "$screenshots/$case-$1.png"
    fi
}

quit() {
    running || fail "the program ended (status $(wait "$application" || echo $?))"
    quitProgram
}

# Docking beside the xterm saves the window it follows: the program must live through that.
settingsSurvive() {
    startHost
    startProgram "$program"
    eventually 15 trayIcon >/dev/null || fail "no tray icon in trayer"
    eventually 10 besideWindow "$host" || fail "the panel did not dock beside the xterm"
    # Two refreshes, each of which could report what was not saved.
    sleep 4.5
    running || fail "a settings write that failed ended the program"
    trayIcon >/dev/null || fail "the tray icon is gone"
    shot docked
    quit
}

case "$case" in
settings-folder)
    rm "$config/defaults.json"
    mkdir "$config/defaults.json"
    settingsSurvive
    ;;
settings-full)
    smallDisk "$config" 64k || exit $skipped
    echo '{"interfaceLanguage": "en"}' >"$config/defaults.json"
    fillUpBut "$config" 0
    settingsSurvive
    ;;
cache-full)
    # A small log whose rows fit, and one too large for what is left.
    codexLog 20 11111111-0000-4000-8000-000000000001 "$logs/rollout-small.jsonl"
    codexLog 15000 11111111-0000-4000-8000-000000000002 "$logs/rollout-large.jsonl"
    large=$(stat -c %s "$logs/rollout-large.jsonl")
    smallDisk "$XDG_DATA_HOME" 32m || exit $skipped
    mkdir -p "$data"
    fillUpBut "$XDG_DATA_HOME" 400
    startHost
    startProgram "$program"
    eventually 15 hasRows "$cache" 20 || fail "the small log's rows were not stored"
    # Reading the large log again on every 2-second pass reads it six times in twelve seconds.
    before=$(awk '/^rchar/ { print $2 }' "/proc/$application/io")
    sleep 12
    after=$(awk '/^rchar/ { print $2 }' "/proc/$application/io")
    [ $((after - before)) -lt $((3 * large)) ] \
        || fail "$(((after - before) / large)) reads of the large log in 12 s while the disk is full"
    hasRows "$cache" 20 || fail "the cache changed while full"
    shot full
    rm "$XDG_DATA_HOME/filler"
    eventually 40 hasRows "$cache" 15020 || fail "the cache did not catch up once there was room ($(usageRows "$cache") rows)"
    oneMore 20 "$logs/rollout-small.jsonl"
    eventually 10 hasRows "$cache" 15021 || fail "the appended response was not stored"
    # What a run that never ran out of room stores.
    mkdir -p "$work/reference"
    "$program" --snapshot --cache "$work/reference/usage-v2.sqlite" >/dev/null || fail "the reference snapshot failed"
    [ "$(cacheRows "$cache")" = "$(cacheRows "$work/reference/usage-v2.sqlite")" ] \
        || fail "the cache differs from one that never ran out of room"
    quit
    ;;
cache-unopened)
    # A file where the data folder belongs: no cache can be made (root included).
    touch "$data"
    startHost
    startProgram "$program"
    eventually 10 besideWindow "$host" || fail "the panel did not dock beside the xterm"
    # "Loading" is about 50 pixels wide; the message that the cache cannot be opened is far wider.
    eventually 10 wideLastRow || fail "the panel does not say that the cache cannot be opened (ink $(lastRowInkWidth) px wide)"
    shot unopened
    quit
    ;;
cache-replaced)
    codexLog 20 11111111-0000-4000-8000-000000000001 "$logs/rollout-small.jsonl"
    startHost
    startProgram "$program"
    eventually 15 hasRows "$cache" 20 || fail "the log's rows were not stored"
    # Deleted: a new cache is made and the logs read into it again.
    rm "$cache"
    eventually 15 hasRows "$cache" 20 || fail "no new cache after the old one was deleted"
    oneMore 20 "$logs/rollout-small.jsonl"
    eventually 10 hasRows "$cache" 21 || fail "the new cache does not take new usage"
    # Overwritten in place: the file is not ours any more and is left as it is.
    head -c 65536 /dev/urandom >"$cache"
    garbage=$(digest "$cache")
    # Two passes: one that may have been under way, and one that finds the file replaced.
    sleep 4.5
    wal=$(digest "$cache-wal")
    oneMore 21 "$logs/rollout-small.jsonl"
    sleep 4.5
    [ "$(digest "$cache")" = "$garbage" ] || fail "the program wrote into the file that replaced its cache"
    [ "$(digest "$cache-wal")" = "$wal" ] || fail "the program went on writing the old cache's log"
    quit
    ;;
*)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
echo "PASS ($case)"
