# What several benchmarks share: where their data lives, and generated thread pages.
add_library(quillmere_bench_support STATIC ${CMAKE_CURRENT_LIST_DIR}/support/BenchData.cpp)
target_link_libraries(quillmere_bench_support PUBLIC quillmere_store Qt6::Core)
