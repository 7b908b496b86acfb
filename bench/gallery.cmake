# Speed and memory of the LUT Manager window: local folders and online listings (the loopback
# library) opened at pixel ratios 1 and 2 on HD and square frames (real windows, Xvfb).
if(TARGET kolvane_gallery AND TARGET kolvane_library_service AND TARGET gallery_private_display)
  add_executable(bench_gallery ${CMAKE_CURRENT_LIST_DIR}/bench_gallery.cpp $<TARGET_OBJECTS:kolvane_plugin>
    $<TARGET_OBJECTS:kolvane_bridge>)
  target_link_libraries(bench_gallery PRIVATE kolvane_plugin kolvane_library_service gallery_private_display
    kolvane_test_support benchmark::benchmark)
endif()
