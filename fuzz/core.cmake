# libFuzzer targets for every reader of outside bytes in the LUT engine. They link their own copy of
# the engine built with coverage and sanitizer instrumentation, so the rest of this build is unchanged.
get_target_property(core_dir kolvane_core SOURCE_DIR)
get_target_property(core_sources kolvane_core SOURCES)
list(TRANSFORM core_sources PREPEND "${core_dir}/")
add_library(kolvane_core_fuzz STATIC ${core_sources})
target_compile_options(kolvane_core_fuzz PRIVATE -fsanitize=fuzzer-no-link,address,undefined)

foreach(name cube 3dl base64 lut_blob mem_istream)
  add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${name} PRIVATE kolvane_core_fuzz)
endforeach()
