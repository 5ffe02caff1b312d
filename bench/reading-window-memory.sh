#!/usr/bin/env bash
# Ten reading windows' memory, measured from outside: runs the reading window benchmark under
# a virtual X server, and when it holds its ten windows open sums the PSS of it and all its web
# engine helpers (tools/pss-tree.sh).
#   bench/reading-window-memory.sh [BENCHMARK]   (default build/bin/bench_reading_window)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-build/bin/bench_reading_window}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" 5 --hold 30 >"$out" 2>/dev/null &
runner=$!
pid=
for _ in $(seq 600); do
    pid=$(sed -n 's/^holding 10 reading windows, pid \([0-9]*\)$/\1/p' "$out")
    [ -n "$pid" ] && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.5
done
grep -E 'reading window' "$out" || true
[ -n "$pid" ] || { echo "the benchmark did not hold its windows" >&2; exit 1; }
tools/pss-tree.sh "$pid"
wait "$runner"
