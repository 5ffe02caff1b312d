# bench_server_start: launch to the server's "running" record, and the idle server's memory and
# processes with many follows, before and after a login. Run: build/bin/bench_server_start
# [runs] [follows] [--no-idle-wait]; bench/server-start.sh compares two builds.
quillmere_requires(have_server_start bench_server_start TARGETS quillmere_e2e_support)
if(have_server_start)
    add_executable(bench_server_start ${CMAKE_CURRENT_LIST_DIR}/e2e/ServerStartBench.cpp)
    target_link_libraries(bench_server_start PRIVATE quillmere_e2e_support quillmere_store)
    add_dependencies(bench_server_start QuillmereServer QuillmereDemoForum)
    add_dependencies(benchmarks bench_server_start)
endif()
