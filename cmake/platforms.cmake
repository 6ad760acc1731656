# The platform a target is built for, named in one place. The main build and
# the fuzz project both include this file.

get_filename_component(SEAM_DIR ${CMAKE_CURRENT_LIST_DIR}/../seam ABSOLUTE)
# What every program is built with on the program's side of the seam.
set(SEAM_SOURCES ${SEAM_DIR}/dos_request.cpp)

# Program code and the simulator's core stay freestanding on every build, so
# that nothing of the hosted libraries creeps in. A switch over a table's
# enum that misses one of its rows does not build.
set(FREESTANDING_FLAGS -ffreestanding -fno-exceptions -fno-rtti -Wall -Wextra -Werror=switch)

# build_for_platform(TARGET SCOPE PLATFORM): TARGET sees the seam and the
# facts of PLATFORM (dos, linux or fake: seam/PLATFORM/platform_limits.h,
# platform_conventions.h, vector_code.h and vector_lanes.h).
# SCOPE as for target_include_directories.
function(build_for_platform target scope platform)
  if(NOT platform MATCHES "^(dos|linux|fake)$")
    message(FATAL_ERROR "${target}: no platform named ${platform}")
  endif()
  target_include_directories(${target} ${scope} ${SEAM_DIR} ${SEAM_DIR}/${platform})
endfunction()
