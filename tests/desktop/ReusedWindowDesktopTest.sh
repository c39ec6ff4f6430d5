#!/usr/bin/env bash
# A terminal window closes and the X server gives its number to the next one: the running program
# takes that as a new window, docks the panel beside it once it shows and sees what it does later
# (here: an agent titles it). The program is paused while the first window goes and the next comes,
# so that both happen between two of its reads of the window list, as on a busy machine.
# Usage: ReusedWindowDesktopTest.sh PROGRAM
set -euo pipefail

program=$1
. "$(dirname "$0")/DesktopSession.sh"
. "$(dirname "$0")/ProgramWindows.sh"

# No other client of the test connects while an xterm does: the first takes the lowest free slot, and
# once it is gone the second takes the same.
openXterm "notes one" -geometry 80x24+100+120
first=$started
number=$xtermWindow

startProgram "$program"
eventually 15 besideWindow "$number" || fail "the panel ($(panel || echo none)) is not beside the first xterm"

kill -STOP "$application"
kill "$first"
listed() { xprop -root _NET_CLIENT_LIST | grep -q "$(printf '0x%x' "$number")"; }
closed() { ! listed; }
eventually 5 closed || fail "the first xterm did not close"
# Opened minimised: it shows only when the user brings it up. Where a client of the desktop still
# connected first, the next xterm tries again.
second=
for ((attempt = 0; attempt < 10; attempt++)); do
    start xterm -iconic -T "notes two" -geometry 80x24+300+200 -e sleep 600
    eventually 10 connected "$started" || fail "the second xterm did not connect"
    eventually 10 findWindows --name '^notes two$' >/dev/null || fail "the second xterm did not open"
    second=$(findWindows --name '^notes two$' | head -1)
    [ "$second" = "$number" ] && break
    kill "$started"
    twoGone() { ! findWindows --name '^notes two$' >/dev/null; }
    eventually 5 twoGone || fail "the other xterm did not close"
done
[ "$second" = "$number" ] || fail "the server never gave the number $number to a new xterm"
eventually 5 listed || fail "openbox does not manage the second xterm"
kill -CONT "$application"
sleep 0.5

xdotool windowactivate "$second"
eventually 5 besideWindow "$second" || fail "the panel ($(panel || echo none)) is not beside the new xterm"
sessionsOffered && fail "sessions offered beside a window without an agent"
xdotool set_window --name "claude — fix the parser" "$second"
sleep 0.5
sessionsOffered || fail "the new xterm's title did not reach the program: its agent is not recognised"
echo "PASS"
