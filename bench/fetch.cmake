# Throughput and latency of the download chain (fetch threads, loaded queue, page loaders).
# Run: build/bin/bench_fetch
pkg_check_modules(BENCH_FETCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
quillmere_requires(have_fetch bench_fetch TARGETS quillmere_fetch)
if(have_fetch)
    add_executable(bench_fetch ${CMAKE_CURRENT_LIST_DIR}/fetch/FetchChainBench.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/parse/TypicalPages.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/BenchMainKeepingMemory.cpp)
    target_link_libraries(bench_fetch PRIVATE quillmere_fetch quillmere_test_support
                                              PkgConfig::BENCH_FETCH_HTTPLIB benchmark::benchmark)
    add_dependencies(benchmarks bench_fetch)
endif()
