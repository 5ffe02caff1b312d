#!/usr/bin/env bash
# The reader's start, another build's reader against this tree's: bench_reader_start runs the
# two in turn, ROUNDS rounds of RUNS starts each (default 3 and 3), so both see the same load,
# and prints each round's medians (homes of 0 and 200 follows, the 200 never read and read).
#   tools/reader-start-compare.sh OLD_READER [ROUNDS] [RUNS]
# OLD_READER is a Quillmere program of another build, e.g. one built from an older commit in a
# worktree of its own. Its "shown" figure counts from the launch only if it reads
# QUILLMERE_LAUNCH_MS (the start timestamps' commit and later); "launch to exit" always does.
# Offscreen unless QT_QPA_PLATFORM is set: QT_QPA_PLATFORM=xcb under xvfb-run starts them as on a
# desktop. QUILLMERE_START_TIMES=1 in the environment passes each start's stage times through.
# Needs the benchmarks: cmake -DQUILLMERE_BUILD_BENCHMARKS=ON, target bench_reader_start.
set -euo pipefail
cd "$(dirname "$0")/.."
old=${1:?usage: tools/reader-start-compare.sh OLD_READER [ROUNDS] [RUNS]}
rounds=${2:-3}
runs=${3:-3}
bench=build/bin/bench_reader_start
new=build/bin/Quillmere
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} QTWEBENGINE_DISABLE_SANDBOX=1
for round in $(seq "$rounds"); do
    "$bench" "$runs" "$old" | sed "s/^/round $round old: /"
    "$bench" "$runs" "$new" | sed "s/^/round $round new: /"
done
