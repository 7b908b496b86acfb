# Speed of the LUT engine: file readers (ms per file) and the CPU lookup (megapixels per second).
add_executable(bench_core ${CMAKE_CURRENT_LIST_DIR}/bench_core.cpp)
target_link_libraries(bench_core PRIVATE kolvane_core benchmark::benchmark)
