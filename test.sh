#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test headless through CTest.
#   ./test.sh [CTEST ARGS]           the Release tree in build/
#   ./test.sh --tsan [CTEST ARGS]    the same suite built with ThreadSanitizer in build-tsan/
#   ./test.sh --asan [CTEST ARGS]    ... with AddressSanitizer and UBSan in build-asan/
set -euo pipefail
cd "$(dirname "$0")"

tree=build
sanitizer=
case "${1:-}" in
--tsan) sanitizer=thread tree=build-tsan && shift ;;
--asan) sanitizer=address tree=build-asan && shift ;;
esac
if [ -n "$sanitizer" ]; then
    tools/setup.sh --check-format --sanitize "$sanitizer"
    . tools/sanitizers/options.sh "$sanitizer"
else
    tools/setup.sh --check-format
fi

export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$tree"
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
