#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test headless through CTest.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh --check-format

export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
cd build
status=0
ctest --output-on-failure -j"$(nproc)" "$@" || status=$?

# CTest names the programs it reports as skipped; the cases they skipped, and the parts left
# out of this build tree, are in their output.
skipped=$(grep -h -e '^skipped test: ' -e '^left out: ' Testing/Temporary/LastTest*.log \
    2>/dev/null | sort -u || true)
if [ -n "$skipped" ]; then
    echo
    echo "Skipped, not passed:"
    echo "$skipped" | sed 's/^/    /'
fi
exit "$status"
