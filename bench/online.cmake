# The online client against the hostile loopback library (tests/online/library_service.py): how long
# a hostile reply or a silent service holds the host's thread and how much memory it takes, and the
# resident size after 1,000 "Next LUT" presses over distinct online LUTs.
if(TARGET kolvane_library_service AND TARGET KolvanePlugin)
  add_executable(bench_online ${CMAKE_CURRENT_LIST_DIR}/bench_online.cpp)
  target_link_libraries(bench_online PRIVATE kolvane_library_service kolvane_standin benchmark::benchmark)
  target_compile_definitions(bench_online PRIVATE KOLVANE_PLUGIN_PATH="$<TARGET_FILE:KolvanePlugin>")
  add_dependencies(bench_online KolvanePlugin)
endif()
