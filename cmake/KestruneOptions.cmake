# Project-wide compile settings for Kestrune's own code.
# Strict IEEE arithmetic: the sanitiser's NaN guards and the seeded random sounds rely on it.
add_library(kestrune_options INTERFACE)
target_compile_options(kestrune_options INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers
  -ffp-contract=off -fno-fast-math)
target_include_directories(kestrune_options INTERFACE ${PROJECT_SOURCE_DIR})

# Highway's lowest target is its one-lane scalar build under GCC 12 (which it keeps off EMU128)
# but its 128-bit emulation under clang, a loop over the lanes in every operation: in the lane
# kernels, where everything is inlined, clang took minutes per file unrolling those loops (the
# ladder units about 100 s each for that one target). Clang builds take the scalar build too, so
# every build compiles the same targets and the lowest-target gate checks the same code.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_definitions(kestrune_options INTERFACE HWY_BROKEN_EMU128=1)
endif()

# The checked builds (sanitizers, fuzzing, real-time checks) call the lane kernels' longest blocks
# where the release build inlines them (engine/dsp/LaneBlocks-inl.h): the same code, which their
# instrumentation would otherwise copy into every sample loop (the paired ladder unit took over
# four minutes under AddressSanitizer). Defined for every unit, so that each block has one form.
if(KESTRUNE_FUZZ OR KESTRUNE_RTSAN OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  target_compile_definitions(kestrune_options INTERFACE KESTRUNE_LIGHT_KERNELS=1)
endif()

# The files that expand every vector target of one kernel (Highway's foreach_target) or flatten
# whole chains into one function take ten to fifteen minutes each to compile under AddressSanitizer
# or libFuzzer's instrumentation: poisoning each inlined local's scope, tracking its variable
# locations for the debugger, and the coverage counters all grow with the size of those functions.
# - In the sanitizer builds these files keep every check but use-after-scope; they work on arrays
#   their callers own. The rest of the code keeps them all.
# - No fuzz target renders voices, so in the fuzz build these files are left uninstrumented.
if(KESTRUNE_FUZZ)
  set(KESTRUNE_WIDE_KERNEL_FLAGS -fno-sanitize=fuzzer-no-link,address,undefined)
elseif(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  set(KESTRUNE_WIDE_KERNEL_FLAGS -fno-sanitize-address-use-after-scope)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND KESTRUNE_WIDE_KERNEL_FLAGS -fno-var-tracking-assignments)
  endif()
endif()

function(kestrune_lighten_wide_kernels target)
  if(NOT KESTRUNE_WIDE_KERNEL_FLAGS)
    return()
  endif()
  foreach(_file IN LISTS ARGN)
    if(NOT _file MATCHES "\\.cpp$")
      continue()
    endif()
    file(STRINGS "${_file}" _wide REGEX "hwy/foreach_target\\.h|KESTRUNE_FLAT_AVX2|dsp/TwoBuilds\\.h" LIMIT_COUNT 1)
    if(_wide)
      set_source_files_properties("${_file}" TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${KESTRUNE_WIDE_KERNEL_FLAGS}")
    endif()
  endforeach()
endfunction()

# kestrune_sources(<out> <folder> <registry> <patterns...>): the files under <folder> matching
# the patterns, without those of folders nested inside it that were registered (in the global
# property <registry>) as targets of their own. Declare a nested folder before its parent.
function(kestrune_sources out folder registry)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${folder}/ OUTPUT_VARIABLE _patterns)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${_patterns})
  get_property(_nested GLOBAL PROPERTY ${registry})
  foreach(_inner IN LISTS _nested)
    string(FIND "${_inner}/" "${folder}/" _at)
    if(NOT _at EQUAL 0 OR _inner STREQUAL folder)
      continue()
    endif()
    set(_kept)
    foreach(_file IN LISTS _files)
      string(FIND "${_file}" "${PROJECT_SOURCE_DIR}/${_inner}/" _in)
      if(NOT _in EQUAL 0)
        list(APPEND _kept ${_file})
      endif()
    endforeach()
    set(_files ${_kept})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ${registry} ${folder})
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# kestrune_layer(<name> <folder> [libs...]): one static library per layer folder, sources found
# by glob so that each concept can live in its own small file; links the layers below it.
function(kestrune_layer name folder)
  kestrune_sources(_all ${folder} KESTRUNE_LAYER_FOLDERS *.cpp *.h)
  set(_srcs ${_all})
  list(FILTER _srcs INCLUDE REGEX "\\.cpp$")
  if(_srcs)
    add_library(${name} STATIC ${_all})
    target_link_libraries(${name} PUBLIC kestrune_options ${ARGN})
    kestrune_lighten_wide_kernels(${name} ${_srcs})
  else()
    add_library(${name} INTERFACE) # a layer whose first sources have not landed yet
    target_link_libraries(${name} INTERFACE kestrune_options ${ARGN})
  endif()
endfunction()

# kestrune_tests(<name> <folder> <libs...>): one GoogleTest executable per layer.
function(kestrune_tests name folder)
  kestrune_sources(_srcs tests/${folder} KESTRUNE_TEST_FOLDERS *.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  kestrune_lighten_wide_kernels(${name} ${_srcs})
  # Data files checked in next to the tests.
  target_compile_definitions(${name} PRIVATE KESTRUNE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/${folder}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home-plain")
endfunction()
