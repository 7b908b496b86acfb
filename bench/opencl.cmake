# Speed of the OpenCL render path on PoCL, through the stand-in host with the real module.
# opencl_bench.cpp holds what both benchmarks share, and their main.
add_executable(bench_opencl
  ${CMAKE_CURRENT_LIST_DIR}/bench_opencl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opencl_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/opencl/host_frames.cpp
  ${CMAKE_SOURCE_DIR}/tests/opencl/reference_grade.cpp
  ${CMAKE_SOURCE_DIR}/tests/opencl/test_image.cpp)
target_link_libraries(bench_opencl PRIVATE kolvane_standin benchmark::benchmark)
target_compile_definitions(bench_opencl PRIVATE KOLVANE_PLUGIN_PATH="$<TARGET_FILE:KolvanePlugin>"
  KOLVANE_POCL_CACHE_DIR="${CMAKE_BINARY_DIR}/pocl-cache")
add_dependencies(bench_opencl KolvanePlugin)

# The path alone, linked directly, for comparison with the figure through the host.
add_executable(bench_opencl_path
  ${CMAKE_CURRENT_LIST_DIR}/bench_opencl_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opencl_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/opencl/reference_grade.cpp
  ${CMAKE_SOURCE_DIR}/tests/opencl/test_image.cpp)
target_link_libraries(bench_opencl_path PRIVATE kolvane_plugin kolvane_bridge kolvane_core kolvane_platform
  benchmark::benchmark)
target_compile_definitions(bench_opencl_path PRIVATE KOLVANE_POCL_CACHE_DIR="${CMAKE_BINARY_DIR}/pocl-cache")
