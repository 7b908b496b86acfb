# Header-only libraries of the build machine for the cross build. Each library's folder is copied on
# its own into an include folder of the build tree, so the cross compiler never searches the
# machine's whole /usr/include, whose other headers are Linux's.
#   kolvane_host_headers(<target> <header>...)
# <header> is a path below /usr/include (CL/opencl.hpp, nlohmann/json.hpp); the folder it starts
# with is copied. <target> is an interface library that puts the copies on the include path.
function(kolvane_host_headers target)
  set(folder ${CMAKE_BINARY_DIR}/host-include/${target})
  foreach(header ${ARGN})
    string(REGEX REPLACE "/.*" "" top ${header})
    string(MAKE_C_IDENTIFIER "KOLVANE_HOST_${header}" var)
    find_path(${var} ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${var})
      message(FATAL_ERROR "${header} not found under /usr/include (scripts/setup.sh installs it)")
    endif()
    file(COPY ${${var}}/${top} DESTINATION ${folder})
  endforeach()
  add_library(${target} INTERFACE)
  # SYSTEM: the warnings of these headers are not ours.
  target_include_directories(${target} SYSTEM INTERFACE ${folder})
endfunction()
