# JUCE for the framework layers (host, plug-in, user interface, application).
#
# The plug-in compiles its own copy of the JUCE modules (its code depends on the plug-in
# definitions); every other JUCE target shares one compiled copy, kestrune_juce. Project
# libraries that both use are compiled against the JUCE headers only (kestrune_juce_headers)
# and get the JUCE code from whichever copy the final target links.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

set(KESTRUNE_JUCE_MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
    juce_audio_utils)

add_library(kestrune_juce_settings INTERFACE)
target_compile_definitions(kestrune_juce_settings INTERFACE
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0
  JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_VST3_CAN_REPLACE_VST2=0 JUCE_JACK=1 JUCE_ALSA=1
  JUCE_JACK_CLIENT_NAME="Kestrune"
  # Tests pump the message loop; one value in every library, or the JUCE classes differ between them.
  JUCE_MODAL_LOOPS_PERMITTED=1)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kestrune_juce_settings INTERFACE -Wno-dangling-pointer)
endif()

list(TRANSFORM KESTRUNE_JUCE_MODULES PREPEND JUCE_MODULE_AVAILABLE_ OUTPUT_VARIABLE _available)
list(TRANSFORM _available APPEND =1)
add_library(kestrune_juce_headers INTERFACE)
target_include_directories(kestrune_juce_headers SYSTEM INTERFACE
  $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(kestrune_juce_headers INTERFACE
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 LINUX=1 ${_available}
  $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)
target_link_libraries(kestrune_juce_headers INTERFACE kestrune_juce_settings)
# clang 19 and newer reject a constructor template of JUCE 7.0.5's AudioPluginInstance that is
# never instantiated (its parameter decays to a pointer; fixed in later JUCE). With clang (the
# real-time sanitizer build), template bodies are parsed only where they are instantiated.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(kestrune_juce_headers INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing -Wno-delayed-template-parsing-in-cxx20>)
endif()

# The shared compiled copy for the program, the tests and the test host.
add_library(kestrune_juce STATIC)
target_link_libraries(kestrune_juce
  PRIVATE juce::juce_audio_utils juce::juce_audio_devices juce::juce_audio_formats
  PUBLIC kestrune_juce_headers juce::juce_recommended_config_flags juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(kestrune_juce PUBLIC JUCE_PLUGINHOST_VST3=1)

# kestrune_juce_layer(<name> <folder> [libs...]): a project library on the JUCE headers.
function(kestrune_juce_layer name folder)
  kestrune_layer(${name} ${folder} ${ARGN})
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE kestrune_juce_headers)
  else()
    target_link_libraries(${name} PUBLIC kestrune_juce_headers)
  endif()
endfunction()
