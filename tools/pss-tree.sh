#!/usr/bin/env bash
# The memory of a process and all its descendants (a program and its web engine helpers):
# each one's proportional set size from /proc/PID/smaps_rollup, and their sum, in MB.
#   tools/pss-tree.sh PID
set -euo pipefail
root=${1:?usage: tools/pss-tree.sh PID}
tree() {
    echo "$1"
    local child
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        tree "$child"
    done
}
total=0
count=0
for pid in $(tree "$root"); do
    kb=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null || true)
    [ -n "$kb" ] || continue
    name=$(tr '\0' ' ' </proc/"$pid"/cmdline | cut -c1-70)
    awk -v pid="$pid" -v kb="$kb" -v name="$name" 'BEGIN { printf "%8d %8.1f MB  %s\n", pid, kb / 1024, name }'
    total=$((total + kb))
    count=$((count + 1))
done
awk -v kb="$total" -v n="$count" 'BEGIN { printf "total %.1f MB PSS over %d processes\n", kb / 1024, n }'
