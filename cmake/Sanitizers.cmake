# QUILLMERE_SANITIZE=thread builds the tree with ThreadSanitizer, =address with
# AddressSanitizer and UndefinedBehaviorSanitizer. test.sh --tsan / --asan use it in
# build-tsan / build-asan; the normal tree leaves it empty.
set(QUILLMERE_SANITIZE "" CACHE STRING "Sanitizer build: thread, address or empty")
set_property(CACHE QUILLMERE_SANITIZE PROPERTY STRINGS "" thread address)

if(QUILLMERE_SANITIZE STREQUAL "thread")
    set(_qm_sanitize_flags -fsanitize=thread)
elseif(QUILLMERE_SANITIZE STREQUAL "address")
    # Undefined behaviour aborts instead of printing and going on, so a test cannot pass over it.
    set(_qm_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(NOT QUILLMERE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QUILLMERE_SANITIZE must be thread, address or empty, not '${QUILLMERE_SANITIZE}'")
endif()

if(_qm_sanitize_flags)
    # Light optimisation, debug lines and frame pointers keep the reports' stacks readable.
    add_compile_options(${_qm_sanitize_flags} -O1 -g -fno-omit-frame-pointer)
    add_link_options(${_qm_sanitize_flags})
    add_compile_definitions(QUILLMERE_SANITIZE_BUILD="${QUILLMERE_SANITIZE}")
    if(QUILLMERE_SANITIZE STREQUAL "thread")
        # Every program gets the clone wrapper that keeps QProcess's vfork-like start from
        # corrupting ThreadSanitizer's state, and the hooks that show it Qt's queued calls.
        # An object library, since the runtime's own clone would satisfy the reference before
        # an archive is searched.
        add_subdirectory(tools/sanitizers)
        link_libraries(quillmere_tsan_support)
    endif()
    # Benchmarks measure the normal build; an instrumented one would only cost build time.
    set(CMAKE_DISABLE_FIND_PACKAGE_benchmark TRUE)
    # Instrumented code runs several times slower: the tests' own limits grow with it here
    # only, never in the normal tree.
    if(QUILLMERE_SANITIZE STREQUAL "thread")
        set(QUILLMERE_TEST_TIMEOUT_FACTOR 4)
    else()
        set(QUILLMERE_TEST_TIMEOUT_FACTOR 3)
    endif()
endif()
