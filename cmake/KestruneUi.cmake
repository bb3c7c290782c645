# The user interface: one static library per UI folder on the JUCE headers, the embedded fonts,
# and the helper that registers UI test executables (headless or under Xvfb).

# DejaVu Sans regular and bold compiled in, so text measures the same on every machine.
set(KESTRUNE_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of DejaVuSans.ttf (fonts-dejavu-core)")
foreach(_font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${KESTRUNE_FONT_DIR}/${_font})
    message(FATAL_ERROR "${KESTRUNE_FONT_DIR}/${_font} is missing: install fonts-dejavu-core (./kestrune.sh install)")
  endif()
endforeach()
juce_add_binary_data(kestrune_ui_fonts
  HEADER_NAME KestruneFonts.h
  NAMESPACE KestruneFonts
  SOURCES ${KESTRUNE_FONT_DIR}/DejaVuSans.ttf ${KESTRUNE_FONT_DIR}/DejaVuSans-Bold.ttf)

# kestrune_ui_layer(<name> <folder> [libs...]): a UI library; remembered so that the stand-in
# check can link every UI library whole.
function(kestrune_ui_layer name folder)
  kestrune_juce_layer(${name} ${folder} ${ARGN})
  get_target_property(_type ${name} TYPE)
  if(NOT _type STREQUAL "INTERFACE_LIBRARY")
    set_property(GLOBAL APPEND PROPERTY KESTRUNE_UI_LIBRARIES ${name})
  endif()
endfunction()

set(KESTRUNE_UI_ARTEFACT_DIR ${CMAKE_BINARY_DIR}/ui-artefacts)
set(KESTRUNE_XVFB_RUNNER ${PROJECT_SOURCE_DIR}/tests/support/run-under-xvfb.sh)

# kestrune_add_ui_test(NAME <exe> FOLDER <tests sub-folder> [LIBS <libs...>] [WHOLE <libs...>] [DISPLAY])
# One GoogleTest executable of the sources under tests/<FOLDER>, with the UI harness's main (a
# JUCE GUI initialiser and a temp settings folder). Without DISPLAY its tests run with DISPLAY
# unset, which proves they are headless; with DISPLAY each test runs on its own Xvfb server.
# WHOLE libraries are linked with every object file, even those nothing refers to.
# Every UI test runs with a HOME inside the build tree; the harness's main sets TZ=UTC and
# LC_ALL=C.UTF-8 itself (a list of variables does not survive test discovery's properties).
function(kestrune_add_ui_test)
  cmake_parse_arguments(PARSE_ARGV 0 UI "DISPLAY" "NAME;FOLDER" "LIBS;WHOLE")
  kestrune_sources(_srcs tests/${UI_FOLDER} KESTRUNE_TEST_FOLDERS *.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${UI_NAME} ${_srcs})
  if(UI_WHOLE)
    # Ahead of every other item, so no object of these archives has been taken singly before.
    set(_whole -Wl,--whole-archive)
    foreach(_library IN LISTS UI_WHOLE)
      list(APPEND _whole $<TARGET_FILE:${_library}>)
    endforeach()
    target_link_libraries(${UI_NAME} PRIVATE ${_whole} -Wl,--no-whole-archive)
    add_dependencies(${UI_NAME} ${UI_WHOLE})
  endif()
  target_link_libraries(${UI_NAME} PRIVATE ${UI_LIBS} ${UI_WHOLE} kestrune_ui_testing kestrune_juce GTest::gtest)
  target_compile_definitions(${UI_NAME} PRIVATE
    KESTRUNE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/${UI_FOLDER}"
    KESTRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(_env "HOME=${CMAKE_BINARY_DIR}/test-home")
  if(UI_DISPLAY)
    set_target_properties(${UI_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${KESTRUNE_XVFB_RUNNER})
    gtest_discover_tests(${UI_NAME} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${_env}" LABELS ui-display)
  else()
    gtest_discover_tests(${UI_NAME} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${_env}" ENVIRONMENT_MODIFICATION "DISPLAY=unset:" LABELS ui)
  endif()
endfunction()
