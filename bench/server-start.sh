#!/bin/sh
# Compares the server's start and idle figures of two build trees with the same benchmark:
#   bench/server-start.sh OLD_BUILD NEW_BUILD [runs] [follows]
# The old tree is measured without the wait for its browser to end (it never does).
# Each tree's bin/ holds its QuillmereServer and QuillmereDemoForum; the benchmark itself is
# NEW_BUILD's (configure it with -DQUILLMERE_BUILD_BENCHMARKS=ON and build bench_server_start).
set -eu
old=$1
new=$2
runs=${3:-3}
follows=${4:-200}
bench="$new/bin/bench_server_start"
echo "== $old"
QUILLMERE_BIN_DIR="$(cd "$old/bin" && pwd)" "$bench" "$runs" "$follows" --no-idle-wait
echo "== $new"
QUILLMERE_BIN_DIR="$(cd "$new/bin" && pwd)" "$bench" "$runs" "$follows"
