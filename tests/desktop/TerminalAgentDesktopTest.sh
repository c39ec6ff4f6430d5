#!/usr/bin/env bash
# Agents in plain xterms, titling their window themselves without their own name, as Claude Code
# and Codex do: the real program recognises each from its first title on and across every
# retitle, and its menu offers the agent's sessions.
# Usage: TerminalAgentDesktopTest.sh PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail

program=$1
screenshots=${2:-}
tests=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/DesktopSession.sh"
. "$(dirname "$0")/ProgramWindows.sh"

# The agents' records, so that there are sessions to offer.
mkdir -p "$HOME/.claude" "$HOME/.codex/sessions/2026/12/18"
cp -r "$tests/fixtures/claude/projects" "$HOME/.claude/"
cp "$tests"/fixtures/codex/0.177.3/*.jsonl "$HOME/.codex/sessions/2026/12/18/"

# A stand-in agent: a script under the agent's name that sets its terminal's title (OSC 0) to
# each line written to its pipe.
mkdir -p "$work/bin"
agent() {
    cat >"$work/bin/$1" <<'EOF'
#!/usr/bin/env python3
import sys

while True:
    with open(sys.argv[1]) as pipe:
        for line in pipe:
            sys.stdout.write("\033]0;" + line.strip() + "\007")
            sys.stdout.flush()
EOF
    chmod +x "$work/bin/$1"
    mkfifo "$work/$1.pipe"
}
retitle() {
    local name=$1 title=$2
    echo "$title" >"$work/$name.pipe"
    local window
    window=$(xtermOf "$name")
    eventually 5 bash -c "xprop -id $window WM_NAME | grep -qF '\"$title\"'" || fail "$name did not retitle its xterm to $title"
}
# The window of the agent's xterm, once it shows.
xtermOf() {
    local pid
    pid=$(cat "$work/$1.xterm")
    eventually 10 findWindows --pid "$pid" --onlyvisible >/dev/null || fail "the xterm of $1 did not show"
    findWindows --pid "$pid" --onlyvisible | head -1
}
for name in claude codex; do
    agent "$name"
done

start xterm -T "user@host: ~" -geometry 90x30+80+120 -e "$work/bin/claude" "$work/claude.pipe"
echo "$started" >"$work/claude.xterm"
retitle claude "✳ Claude Code"
claudeWindow=$(xtermOf claude)

startProgram "$program"
eventually 15 trayIcon >/dev/null || fail "no tray icon in trayer"
eventually 10 besideWindow "$claudeWindow" || fail "the panel ($(panel || echo none)) is not beside the agent's xterm"

recognised() {
    local label=$1 window=$2
    eventually 5 besideWindow "$window" || fail "the panel is not beside the xterm ($label)"
    # The menu shows what the model holds once the window list has told it.
    sleep 0.3
    sessionsOffered "${screenshots:+$screenshots/menu-$label.png}" || fail "no sessions offered: the agent is not recognised ($label)"
    if [ -n "$screenshots" ]; then
        panelShot "$screenshots/panel-$label.png"
    fi
}

if [ -n "$screenshots" ]; then
    mkdir -p "$screenshots"
fi
recognised claude-start "$claudeWindow"
retitle claude "✳ Fix the parser"
recognised claude-conversation "$claudeWindow"
retitle claude "✳ Refactor the reader"
recognised claude-retitled "$claudeWindow"

# Choosing the first session offered shows its figures in place of the request to choose one.
panelShot "$work/unchosen.png"
clickIcon
xdotool key Down Down Right Return
eventually 5 noPopups || fail "the menu stayed open after choosing a session"
chosenShows() {
    panelShot "$work/chosen.png"
    [ "$(compare -metric AE "$work/unchosen.png" "$work/chosen.png" null: 2>&1 | cut -d' ' -f1)" != 0 ]
}
eventually 5 chosenShows || fail "choosing a session left the panel as it was"
if [ -n "$screenshots" ]; then
    cp "$work/chosen.png" "$screenshots/panel-claude-chosen.png"
fi

start xterm -T "user@host: ~" -geometry 70x24+300+250 -e "$work/bin/codex" "$work/codex.pipe"
echo "$started" >"$work/codex.xterm"
retitle codex "my-app"
codexWindow=$(xtermOf codex)
xdotool windowactivate "$codexWindow"
recognised codex-folder "$codexWindow"
retitle codex "Tidy the tests | my-app"
recognised codex-thread "$codexWindow"
echo "PASS"
