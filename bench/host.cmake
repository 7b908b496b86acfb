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

# The plug-in's side of bench/compare_ffmpeg.sh: steady-state RENDER of a raw frame, ms per frame.
# Not a bench_* program (it needs its frame and LUT); one quick run on a small frame proves it works.
if(TARGET KolvanePlugin)
  add_executable(render_frames ${CMAKE_CURRENT_LIST_DIR}/render_frames.cpp)
  target_link_libraries(render_frames PRIVATE kolvane_standin)
  target_compile_definitions(render_frames PRIVATE KOLVANE_PLUGIN_PATH="$<TARGET_FILE:KolvanePlugin>")
  add_dependencies(render_frames KolvanePlugin)
  add_test(NAME render_frames_small_frame
    COMMAND sh -c "head -c 4096 /dev/urandom > render_frames_small.rgba && \
      $<TARGET_FILE:render_frames> --frame render_frames_small.rgba --width 32 --height 32 \
      --lut ${CMAKE_SOURCE_DIR}/samples/warm.cube --render cpu --frames 2 --warmup 1"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
