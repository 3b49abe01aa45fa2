# Most of a test file's compile time goes to parsing GoogleTest and the standard headers it
# pulls in; each test program parses them once, into a precompiled header its files share.
# Only headers outside the engine go in, so a test still has to include the engine headers it
# uses, and a layer's test sees no other layer's headers.
set(DROSK_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <sstream> <string>
    <thread> <utility> <vector>)

# Gives every test program (test_<area>) defined in the folder its precompiled header.
# Not in optimised gcc builds: there the standard headers read from a precompiled header lose
# their system-header standing for the warnings that come with inlining, and a false
# -Warray-bounds inside std::string stops the build.
function(drosk_precompile_test_headers folder)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE MATCHES "Rel")
    return()
  endif()
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "^test_")
      target_precompile_headers(${target} PRIVATE ${DROSK_TEST_PCH_HEADERS})
      # A precompiled header that ccache restores gets a new time stamp, which clang would
      # otherwise reject.
      if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
      endif()
    endif()
  endforeach()
endfunction()
