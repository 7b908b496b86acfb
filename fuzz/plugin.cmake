# libFuzzer targets for the effect's readers of project bytes. They drive the effect through the
# stand-in host exactly as the host does (EntryPointFunc of a loaded module), so the module is built
# again here from the effect's and bridge's sources with coverage and sanitizer instrumentation.
# Both folders list their sources by absolute path.
get_target_property(plugin_dir kolvane_plugin SOURCE_DIR)
get_target_property(plugin_sources kolvane_plugin SOURCES)
get_target_property(bridge_sources kolvane_bridge SOURCES)
# The readers under test never open the LUT Manager window: the module is built without it.
list(FILTER plugin_sources EXCLUDE REGEX "/lut_manager_button\\.cpp$")
list(APPEND plugin_sources ${plugin_dir}/lut_manager_absent.cpp)

add_library(KolvanePluginFuzz SHARED ${plugin_sources} ${bridge_sources})
target_compile_options(KolvanePluginFuzz PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
target_compile_definitions(KolvanePluginFuzz PRIVATE
  CL_HPP_TARGET_OPENCL_VERSION=120 CL_HPP_MINIMUM_OPENCL_VERSION=120 CL_HPP_ENABLE_EXCEPTIONS)
target_link_libraries(KolvanePluginFuzz PRIVATE kolvane_core_fuzz ${KOLVANE_ONLINE_LIB} kolvane_platform OpenCL::OpenCL Threads::Threads)
set_target_properties(KolvanePluginFuzz PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(KolvanePluginFuzz PRIVATE -Wl,--version-script=${plugin_dir}/exports.map -Wl,-z,nodelete)

foreach(name sequence_resetup save_param_unflatten)
  add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${name} PRIVATE kolvane_standin)
  target_compile_definitions(fuzz_${name} PRIVATE KOLVANE_FUZZ_PLUGIN_PATH="$<TARGET_FILE:KolvanePluginFuzz>")
  add_dependencies(fuzz_${name} KolvanePluginFuzz)
endforeach()
