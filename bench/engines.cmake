# Parsing one thread page of each other forum engine (30 posts; a Discourse page is 20) beside
# gumbo's parse of the same page alone.
quillmere_requires(have_engines bench_engines TARGETS quillmere_parse_engines)
if(have_engines)
    add_executable(bench_engines ${CMAKE_CURRENT_LIST_DIR}/engines/EngineParseBench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/engines/EnginePages.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/BenchMainKeepingMemory.cpp)
    target_compile_definitions(bench_engines PRIVATE
        QUILLMERE_ENGINE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/engines")
    target_link_libraries(bench_engines PRIVATE quillmere_parse_engines benchmark::benchmark
                                                PkgConfig::GUMBO)
    add_dependencies(benchmarks bench_engines)
endif()
