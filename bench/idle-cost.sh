#!/usr/bin/env bash
# What the meter costs while nothing happens, for a long-time user: a cache of a million rows of
# which 100,000 are today's and 5,000 Claude Code sessions, each with the hook state file Claude
# Code leaves behind. The program runs on a desktop of its own (Xvfb, openbox, trayer as the tray
# host) beside a still xterm titled as Claude Code, so that its menu lists the sessions. Once the
# first reading pass is over it is left alone for a while; then the script prints the CPU time the
# process used (utime + stime from /proc/PID/stat) as a share of one core, the bytes it wrote
# (/proc/PID/io), its resident size, and how long the tray menu and the session menu take to open.
#
#   bench/idle-cost.sh PROGRAM [SECONDS]      (default 60 s)
#
# BUILD_DIR names the build folder with bench/orvane_bench_data (default build). The data is made
# once per run on tmpfs (/dev/shm), in about 15 s. Run it for two builds one after the other to
# compare them; the machine should be quiet for the figures to mean much.
set -euo pipefail

program=$(realpath "$1")
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
data_tool=$(cd "${BUILD_DIR:-$here/build}" && pwd)/bench/orvane_bench_data
[[ -x $program ]] || { echo "idle-cost.sh: $program is not built" >&2; exit 2; }
[[ -x $data_tool ]] || { echo "idle-cost.sh: $data_tool is not built" >&2; exit 2; }

workParent=/dev/shm
poll=0.05
. "$here/tests/desktop/DesktopSession.sh"
. "$here/tests/desktop/ProgramWindows.sh"
unset CODEX_HOME
echo "generating the cache and the hook states in $work" >&2
"$data_tool" idle "$HOME" "$XDG_DATA_HOME"
openXterm "✳ Claude Code"

startProgram "$program"
popupsAtLeast() { [ "$(popups)" -ge "$1" ]; }
eventually 30 trayIcon >/dev/null || fail "no tray icon in trayer"

# utime + stime of the program in clock ticks.
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$application/stat"; }
writtenBytes() { awk '/^write_bytes/ { print $2 }' "/proc/$application/io"; }
ticksPerSecond=$(getconf CLK_TCK)

# The first pass reads the 5,000 hook states and the snapshot warms the page cache: wait until
# two seconds in a row cost less than a tenth of a core, at most two minutes.
settled=0
previous=$(cpuTicks)
for ((try = 0; try < 60; try++)); do
    sleep 2
    current=$(cpuTicks)
    if ((current - previous < ticksPerSecond / 5)); then
        settled=$((settled + 1))
        ((settled < 2)) || break
    else
        settled=0
    fi
    previous=$current
done
((settled >= 2)) || echo "the program never settled; measuring anyway" >&2

echo "measuring $seconds s of idle" >&2
startTicks=$(cpuTicks)
startBytes=$(writtenBytes)
startTime=$EPOCHREALTIME
sleep "$seconds"
endTicks=$(cpuTicks)
endBytes=$(writtenBytes)
endTime=$EPOCHREALTIME
resident=$(awk '/^VmRSS/ { print $2 }' "/proc/$application/status")

awk -v ticks=$((endTicks - startTicks)) -v hz="$ticksPerSecond" -v from="$startTime" -v to="$endTime" \
    -v bytes=$((endBytes - startBytes)) -v rss="$resident" \
    'BEGIN {
        wall = to - from
        printf "idle CPU %.2f %% of one core (%d ticks in %.1f s)\n", 100 * ticks / hz / wall, ticks, wall
        printf "written %d bytes (%.0f bytes/s)\n", bytes, bytes / wall
        printf "resident %.0f MB\n", rss / 1024
    }'

# Milliseconds from now until the number of open popups reaches the given count.
millisecondsUntilPopups() {
    local want=$1 start=$EPOCHREALTIME
    eventually 20 popupsAtLeast "$want" || fail "the menu did not open"
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", (b - a) * 1000 }'
}
pressIcon
menuOpened=$(millisecondsUntilPopups 1)
sleep 0.5
# The first row that can be chosen is the attach menu, the second the session menu.
xdotool key Down Down Right
sessionsOpened=$(millisecondsUntilPopups 2)
xdotool key Escape Escape
echo "tray menu open in $menuOpened ms, session menu in $sessionsOpened ms (polled every 50 ms)"

