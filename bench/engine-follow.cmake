# bench_engine_follow: following a 100-page thread of each other forum engine from the sample
# forum through the real server (prints seconds). Run: build/bin/bench_engine_follow [runs]
quillmere_requires(have_engine_e2e bench_engine_follow TARGETS quillmere_e2e_support)
if(have_engine_e2e)
    pkg_check_modules(BENCH_ENGINE_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    add_executable(bench_engine_follow ${CMAKE_CURRENT_LIST_DIR}/e2e/EngineFollowBench.cpp)
    target_link_libraries(bench_engine_follow PRIVATE quillmere_e2e_support quillmere_store
                                                      PkgConfig::BENCH_ENGINE_HTTPLIB)
    add_dependencies(bench_engine_follow QuillmereServer QuillmereDemoForum)
    add_dependencies(benchmarks bench_engine_follow)
endif()
