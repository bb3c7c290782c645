# Project-wide compile settings for Kestrune's own code.
# Strict IEEE arithmetic: the sanitiser's NaN guards and the seeded random sounds rely on it.
add_library(kestrune_options INTERFACE)
target_compile_options(kestrune_options INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers
  -ffp-contract=off -fno-fast-math)
target_include_directories(kestrune_options INTERFACE ${PROJECT_SOURCE_DIR})

# kestrune_layer(<name> <folder> [libs...]): one static library per layer folder, sources found
# by glob so that each concept can live in its own small file; links the layers below it.
function(kestrune_layer name folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(FILTER _srcs INCLUDE REGEX "\\.cpp$")
  if(_srcs)
    file(GLOB_RECURSE _all CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    add_library(${name} STATIC ${_all})
    target_link_libraries(${name} PUBLIC kestrune_options ${ARGN})
  else()
    add_library(${name} INTERFACE) # a layer whose first sources have not landed yet
    target_link_libraries(${name} INTERFACE kestrune_options ${ARGN})
  endif()
endfunction()

# kestrune_tests(<name> <folder> <libs...>): one GoogleTest executable per layer.
function(kestrune_tests name folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/.config")
endfunction()
