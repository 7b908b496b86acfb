# A full RENDER of a 3840x2160 8-bit frame on the CPU path through the stand-in host, with the
# host's iterator on all cores and on one (megapixels per second).
if(TARGET KolvanePlugin)
  add_executable(bench_host ${CMAKE_CURRENT_LIST_DIR}/bench_host.cpp)
  target_link_libraries(bench_host PRIVATE kolvane_standin benchmark::benchmark)
  target_compile_definitions(bench_host PRIVATE
    KOLVANE_PLUGIN_PATH="$<TARGET_FILE:KolvanePlugin>"
    SAMPLE_LUT="${CMAKE_SOURCE_DIR}/samples/warm.cube")
  add_dependencies(bench_host KolvanePlugin)
endif()
