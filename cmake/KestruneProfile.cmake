# Profile-guided optimisation of the engine. The release build lays out and inlines the engine's
# code by how it ran for the training program (tools/profile_training), which a build configured
# with KESTRUNE_PROFILE=generate makes; a build with KESTRUNE_PROFILE=use reads that run's profile
# from KESTRUNE_PROFILE_DIR. Strict IEEE arithmetic holds either way (KestruneOptions.cmake), so
# only speed changes: every render stays the same. Code that changed since the profile was taken
# builds as without one.
set(KESTRUNE_PROFILE "" CACHE STRING "The engine's profile: generate, use, or empty for none")
set(KESTRUNE_PROFILE_DIR "${CMAKE_BINARY_DIR}/engine-profile" CACHE PATH "Where the engine's profile is written or read")

# Profile files are named by each object's path below the build folder, so that a profile taken
# in one build folder serves another.
set(_kestrune_profile_paths -fprofile-prefix-path=${CMAKE_BINARY_DIR})
if(KESTRUNE_PROFILE STREQUAL "generate")
  set(KESTRUNE_PROFILE_FLAGS -fprofile-generate=${KESTRUNE_PROFILE_DIR} -fprofile-update=atomic ${_kestrune_profile_paths})
elseif(KESTRUNE_PROFILE STREQUAL "use")
  set(KESTRUNE_PROFILE_FLAGS -fprofile-use=${KESTRUNE_PROFILE_DIR} -fprofile-partial-training -Wno-missing-profile
      -Wno-coverage-mismatch ${_kestrune_profile_paths})
elseif(NOT KESTRUNE_PROFILE STREQUAL "")
  message(FATAL_ERROR "KESTRUNE_PROFILE is generate, use or empty, not '${KESTRUNE_PROFILE}'")
endif()
if(KESTRUNE_PROFILE AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "KESTRUNE_PROFILE needs GCC; this is ${CMAKE_CXX_COMPILER_ID}")
endif()

# kestrune_profile(<library>): the library's code takes the profile flags.
function(kestrune_profile target)
  target_compile_options(${target} PRIVATE ${KESTRUNE_PROFILE_FLAGS})
  if(KESTRUNE_PROFILE STREQUAL "generate")
    target_link_options(${target} INTERFACE -fprofile-generate=${KESTRUNE_PROFILE_DIR})
  endif()
endfunction()

if(KESTRUNE_PROFILE STREQUAL "generate")
  add_executable(kestrune_profile_training ${PROJECT_SOURCE_DIR}/tools/profile_training/ProfileTraining.cpp)
  target_link_libraries(kestrune_profile_training PRIVATE kestrune_learn kestrune_io kestrune_engine kestrune_model)
endif()
