#!/usr/bin/env bash
# Times orvane as a user runs it, against yardsticks on the same machine and the same files, and
# prints the ratios side by side:
#   - the cold `orvane --snapshot` over a generated Codex home, against `wc -l` of its logs;
#   - the cold Claude Code reading pass and import, against `wc -l` of its transcripts;
#   - `orvane --claude-hook` with one PostToolUse payload, against `cat` of that payload, both
#     started by this shell with the payload on standard input;
#   - the in-process passes of the bench program: the unchanged pass, a grown transcript, a
#     snapshot on a cache of a million rows.
#
#   bench/compare.sh [CODEX_MEGABYTES [CLAUDE_MEGABYTES [RUNS]]]     (defaults 500 300 5)
#
# BUILD_DIR names the build folder (default build); SNAPSHOT_JSON, when set, names a file that
# receives the snapshot's JSON, to compare the results of two builds. The data lives on tmpfs (/dev/shm) so that
# the page cache is not what is measured; the files are read once before timing.
set -euo pipefail

codex_megabytes=${1:-500}
claude_megabytes=${2:-300}
runs=${3:-5}
hook_runs=${HOOK_RUNS:-200}
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$here/build}" && pwd)
orvane=$build/orvane
data_tool=$build/bench/orvane_bench_data
bench_tool=$build/bench/orvane_bench
payload_source=$here/tests/fixtures/claude/hooks/PostToolUse.jsonl

for tool in "$orvane" "$data_tool" "$bench_tool"; do
    [[ -x $tool ]] || { echo "compare.sh: $tool is not built" >&2; exit 2; }
done

scratch=$(mktemp -d /dev/shm/orvane-compare-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share XDG_CONFIG_HOME=$scratch/home/.config
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
unset CODEX_HOME

echo "generating ${codex_megabytes} MB of Codex logs and ${claude_megabytes} MB of Claude Code transcripts in $scratch" >&2
"$data_tool" codex "$scratch/codex" "$codex_megabytes"
"$data_tool" claude "$scratch/claude" "$claude_megabytes"
mapfile -t codex_files < <(find "$scratch/codex" -name '*.jsonl' | sort)
mapfile -t claude_files < <(find "$scratch/claude" -name '*.jsonl' | sort)
head -n 1 "$payload_source" >"$scratch/payload.json"

# Seconds with microseconds from bash's own clock, so that no extra process is timed.
now() { echo "${EPOCHREALTIME/[.,]/}"; }

# Runs "$@" once and prints its wall time in microseconds; its output goes to $scratch/last.out.
time_once() {
    local start end
    start=$(now)
    "$@" >"$scratch/last.out" 2>&1 </dev/null || { echo "compare.sh: '$*' failed:" >&2; cat "$scratch/last.out" >&2; exit 1; }
    end=$(now)
    echo $((end - start))
}

median() { sort -n | awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'; }

milliseconds() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

cold_snapshot() {
    rm -f "$scratch/cache.sqlite" "$scratch/cache.sqlite-wal" "$scratch/cache.sqlite-shm"
    "$orvane" --snapshot --root "$scratch/codex" --cache "$scratch/cache.sqlite"
}

cold_claude_pass() {
    rm -rf "$scratch/claude-cache"
    mkdir -p "$scratch/claude-cache"
    "$data_tool" claude-pass "$scratch/claude" "$scratch/claude-cache/usage-v2.sqlite"
}

count_codex_lines() { wc -l "${codex_files[@]}"; }
count_claude_lines() { wc -l "${claude_files[@]}"; }

# A and B in turn, so that a drift of the machine's speed touches both; prints the two medians.
paired() {
    local a=$1 b=$2 count=$3 index
    local -a a_times=() b_times=()
    "$a" >/dev/null 2>&1 && "$b" >/dev/null 2>&1
    for ((index = 0; index < count; index++)); do
        a_times+=("$(time_once "$a")")
        b_times+=("$(time_once "$b")")
    done
    echo "$(printf '%s\n' "${a_times[@]}" | median) $(printf '%s\n' "${b_times[@]}" | median)"
}

hook() { "$orvane" --claude-hook <"$scratch/payload.json"; }
cat_payload() { cat <"$scratch/payload.json"; }

# The hook is a few milliseconds: many runs, each started the way Claude Code starts it.
paired_hook() {
    local index start end
    local -a a_times=() b_times=()
    hook && cat_payload >/dev/null
    for ((index = 0; index < hook_runs; index++)); do
        start=$(now); hook; end=$(now); a_times+=($((end - start)))
        start=$(now); cat_payload >/dev/null; end=$(now); b_times+=($((end - start)))
    done
    echo "$(printf '%s\n' "${a_times[@]}" | median) $(printf '%s\n' "${b_times[@]}" | median)"
}

row() { printf '%-34s %10s ms  %-24s %10s ms  %6sx  %s\n' "$1" "$(milliseconds "$2")" "$3" "$(milliseconds "$4")" "$(ratio "$2" "$4")" "$5"; }

read -r snapshot_time codex_wc_time < <(paired cold_snapshot count_codex_lines "$runs")
snapshot_json=$(cold_snapshot)
[[ -z ${SNAPSHOT_JSON:-} ]] || printf '%s\n' "$snapshot_json" >"$SNAPSHOT_JSON"
read -r claude_time claude_wc_time < <(paired cold_claude_pass count_claude_lines "$runs")
claude_split=$(cold_claude_pass)
read -r hook_time cat_time < <(paired_hook)
compgen -G "$XDG_DATA_HOME/orvane/Runtime/claude/*.json" >/dev/null \
    || { echo "compare.sh: the hook wrote no state" >&2; exit 1; }

echo
echo "medians, $runs runs each ($hook_runs for the hook), A and B in turn; data on tmpfs"
printf '%-34s %13s  %-24s %13s  %7s  %s\n' "A" "" "B (yardstick)" "" "A/B" "target"
row "cold orvane --snapshot (${#codex_files[@]} logs)" "$snapshot_time" "wc -l (same files)" "$codex_wc_time" "<= 2x"
row "cold Claude pass + import (${#claude_files[@]})" "$claude_time" "wc -l (same files)" "$claude_wc_time" "<= 2x"
row "orvane --claude-hook" "$hook_time" "cat of the payload" "$cat_time" "<= 2x and < 3 ms"
echo
echo "Claude pass split: $claude_split"
echo "snapshot: $(tr -d ' \n' <<<"$snapshot_json" | head -c 400)"
echo
echo "in-process figures of the bench program (targets: unchanged pass < 5 ms, grown transcript < 20 ms, snapshot < 20 ms):"
"$bench_tool" --benchmark_filter='UnchangedPass|GrownTranscript|Snapshot' --benchmark_format=console 2>/dev/null \
    | grep -E '^BM_' || true
