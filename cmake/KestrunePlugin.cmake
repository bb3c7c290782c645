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
# the processor they hold: the linker searches them until nothing more is found. The group is
# named once the user interface libraries exist (CMakeLists.txt).

# The module exports only its VST3 entry points: nothing of the project libraries and the JUCE
# code they instantiate may bind to another module's copy inside a host.
target_link_options(KestrunePlugin_VST3 PRIVATE -Wl,--exclude-libs,ALL)

# Only JUCE's VST3 client is compiled in this target. The project's warning set reaches it through
# the libraries, and the VST3 SDK's COM-style interfaces have no virtual destructors by design;
# a source option comes after the inherited ones, so it wins.
get_target_property(_vst3_client_sources juce::juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set_source_files_properties(${_vst3_client_sources} TARGET_DIRECTORY KestrunePlugin_VST3
  PROPERTIES COMPILE_OPTIONS -Wno-non-virtual-dtor)
