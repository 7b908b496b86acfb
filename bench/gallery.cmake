# Speed of the LUT Manager window: a folder of 30 LUTs opened on an HD frame (real windows, Xvfb).
if(TARGET kolvane_gallery)
  add_executable(bench_gallery ${CMAKE_CURRENT_LIST_DIR}/bench_gallery.cpp $<TARGET_OBJECTS:kolvane_plugin>
    $<TARGET_OBJECTS:kolvane_bridge>)
  target_link_libraries(bench_gallery PRIVATE kolvane_plugin benchmark::benchmark)
endif()
