# The deliverable "Kestrune.vst3": the VST3 instrument.
#
# The shared-code target compiles its own copy of the JUCE modules together with JUCE's VST3
# client (the plug-in definitions differ from the program's), and links the project libraries,
# which are compiled against the JUCE headers only. The bundle lands in
# <build>/KestrunePlugin_artefacts/<config>/VST3/Kestrune.vst3; the build copies it nowhere.
#
# The manufacturer and plug-in codes and the product name are part of every saved host project:
# they must never change.
juce_add_plugin(KestrunePlugin
  PRODUCT_NAME "Kestrune"
  COMPANY_NAME "Kestrune Audio"
  BUNDLE_ID com.kestrune.Kestrune
  VERSION ${PROJECT_VERSION}
  PLUGIN_MANUFACTURER_CODE Kstr
  PLUGIN_CODE Ksyn
  FORMATS VST3
  IS_SYNTH TRUE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  VST3_CATEGORIES Instrument Synth
  COPY_PLUGIN_AFTER_BUILD FALSE)

# createPluginFilter and the processor live in kestrune_plugin_core; the wrapper pulls them in.
target_link_libraries(KestrunePlugin
  PRIVATE kestrune_plugin_core kestrune_options juce::juce_audio_utils juce::juce_audio_devices
          juce::juce_audio_formats
  PUBLIC juce::juce_recommended_config_flags juce::juce_recommended_warning_flags kestrune_juce_settings)

# The JUCE layers call into JUCE, whose code is in the shared-code archive, which in turn needs
# the processor they hold: the linker searches the three until nothing more is found.
target_link_libraries(KestrunePlugin_VST3 PRIVATE "$<LINK_GROUP:RESCAN,kestrune_plugin_core,kestrune_host,KestrunePlugin>")

# The module exports only its VST3 entry points: nothing of the project libraries and the JUCE
# code they instantiate may bind to another module's copy inside a host.
target_link_options(KestrunePlugin_VST3 PRIVATE -Wl,--exclude-libs,ALL)

# JUCE 7.0.5's VST3 client reads its own trailer off the end of a restored state and trusts the
# sizes and counts in it: a damaged project crashes or hangs the host before the processor sees
# anything. The target compiles a copy of the installed client with
# cmake/juce-vst3-state-trailer.patch applied at build time (the package itself stays as
# installed); a patch that no longer applies fails the build.
find_program(KESTRUNE_PATCH_PROGRAM patch REQUIRED)
get_target_property(_juce_module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(_vst3_wrapper_dir ${_juce_module_path}/juce_audio_plugin_client/VST3)
set(_vst3_wrapper_patch ${PROJECT_SOURCE_DIR}/cmake/juce-vst3-state-trailer.patch)
set(_vst3_wrapper ${CMAKE_CURRENT_BINARY_DIR}/juce_vst3_client/juce_VST3_Wrapper.cpp)
add_custom_command(OUTPUT ${_vst3_wrapper}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/juce_vst3_client
  COMMAND ${KESTRUNE_PATCH_PROGRAM} --batch --silent --reject-file=- --output=${_vst3_wrapper}
          ${_vst3_wrapper_dir}/juce_VST3_Wrapper.cpp ${_vst3_wrapper_patch}
  DEPENDS ${_vst3_wrapper_dir}/juce_VST3_Wrapper.cpp ${_vst3_wrapper_patch}
  COMMENT "Patching JUCE's VST3 client: state trailer checks"
  VERBATIM)

# The installed client's one source only includes the wrapper; the patched copy replaces it. Its
# relative includes ("../utility/...") are found beside the installed wrapper. The project's
# warning set reaches the client through the libraries, and the VST3 SDK's COM-style interfaces
# have no virtual destructors by design; a source option comes after the inherited ones, so it wins.
get_target_property(_vst3_client_sources juce::juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set_source_files_properties(${_vst3_client_sources} TARGET_DIRECTORY KestrunePlugin_VST3
  PROPERTIES HEADER_FILE_ONLY ON)
target_sources(KestrunePlugin_VST3 PRIVATE ${_vst3_wrapper})
set_source_files_properties(${_vst3_wrapper} TARGET_DIRECTORY KestrunePlugin_VST3
  PROPERTIES COMPILE_OPTIONS "-Wno-non-virtual-dtor;-iquote;${_vst3_wrapper_dir}")
