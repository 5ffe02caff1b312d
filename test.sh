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
ctest --output-on-failure -j"$(nproc)" "$@"
