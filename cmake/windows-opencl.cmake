# OpenCL in the Windows DLL: the system's OpenCL.dll, bound at the first call through a delay-load
# import library so that the DLL loads on a machine without OpenCL (the render path checks that
# OpenCL.dll loads before its first call).
#   kolvane_windows_opencl(<target> <def file>)
# makes, at configure time, the delay-load import library of the functions the .def file lists and
# a list of their names for the check (opencl_functions.inc, an array initialiser), and defines the
# interface library <target>: Debian's CL headers through an include folder of the build tree, the
# wrapper's settings (those of the other build) and the import library.
include(${CMAKE_CURRENT_LIST_DIR}/host-headers.cmake)

function(kolvane_windows_opencl target def)
  find_program(KOLVANE_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
  set(folder ${CMAKE_BINARY_DIR}/opencl-delay-import)
  set(library ${folder}/libOpenCL_delay.a)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${KOLVANE_DLLTOOL} --input-def ${def} --output-delaylib libOpenCL_delay.a
                  WORKING_DIRECTORY ${folder} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dlltool could not make ${library} from ${def}: ${error}")
  endif()
  # A change of the list configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})

  file(STRINGS ${def} lines REGEX "^[ \t]+cl[A-Za-z0-9]+[ \t]*$")
  set(names "")
  foreach(line ${lines})
    string(STRIP "${line}" name)
    string(APPEND names "    \"${name}\",\n")
  endforeach()
  file(CONFIGURE OUTPUT ${folder}/opencl_functions.inc CONTENT "${names}")

  kolvane_host_headers(${target}_headers CL/opencl.hpp)
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${target}_headers ${library})
  target_include_directories(${target} INTERFACE ${folder})
  target_compile_definitions(${target} INTERFACE
    CL_HPP_TARGET_OPENCL_VERSION=120 CL_HPP_MINIMUM_OPENCL_VERSION=120 CL_HPP_ENABLE_EXCEPTIONS)
endfunction()
