# Sourced by test.sh for a sanitizer tree: the runtime options every test and every program
# it starts (they inherit the environment) run with. A report always ends the process with
# a failing exit code, so CTest fails the test instead of passing over the report.
#   . tools/sanitizers/options.sh thread|address
quillmere_sanitizers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
case "$1" in
thread)
    # Qt, the web engine and the other system libraries are not instrumented: the memory
    # their calls into the C library touch is not checked, their locks still count.
    export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 \
ignore_noninstrumented_modules=1 suppressions=$quillmere_sanitizers_dir/tsan.supp"
    # The shared test waits (tests/support/Wait) stretch by this, as CTest's limits do.
    export QUILLMERE_WAIT_FACTOR=4
    ;;
address)
    # The web engine's Chromium, running inside the process, frees objects through a base
    # of another size on every page it closes; the sized-delete check is off for that.
    export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 check_initialization_order=1 \
strict_init_order=1 detect_stack_use_after_return=1 new_delete_type_mismatch=0"
    export LSAN_OPTIONS="suppressions=$quillmere_sanitizers_dir/lsan.supp"
    export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
    export QUILLMERE_WAIT_FACTOR=3
    ;;
*)
    echo "options.sh: thread or address, not '$1'" >&2
    return 2
    ;;
esac
unset quillmere_sanitizers_dir
