# libFuzzer targets for the desktop bridge's readers of outside bytes: the preferences file and the
# LUT record the desktop application writes. Their own instrumented copy of the few bridge sources
# they need, over the instrumented engine of core.cmake.
set(bridge_fuzz_sources preferences.cpp owned_file.cpp opened_size_read.cpp lut_record.cpp)
list(TRANSFORM bridge_fuzz_sources PREPEND "${CMAKE_SOURCE_DIR}/bridge/")
add_library(kolvane_bridge_fuzz STATIC ${bridge_fuzz_sources})
target_compile_options(kolvane_bridge_fuzz PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
target_link_libraries(kolvane_bridge_fuzz PUBLIC kolvane_core_fuzz)

foreach(name preferences lut_record)
  add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${name} PRIVATE kolvane_bridge_fuzz)
endforeach()
