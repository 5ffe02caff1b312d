# The unread counts of 200 follows of 500 pages each, as the follow list works them out at
# start, in three mixes of reading positions, and what the notices' watch reads at start.
# Run: build/bin/bench_unread
add_executable(bench_unread ${CMAKE_CURRENT_LIST_DIR}/unread/UnreadBench.cpp)
target_link_libraries(bench_unread PRIVATE quillmere_reader_model benchmark::benchmark)
add_dependencies(benchmarks bench_unread)
