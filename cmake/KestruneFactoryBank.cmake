# The factory bank's patch texts are voiced in code (tools/factory_bank), written at build
# time with the patch text writer and compiled into kestrune_io as one generated source.
# The generator links its own copy of the io sources, without the generated one, so that
# kestrune_io can depend on the generator's output.
file(GLOB_RECURSE _kestrune_io_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/io/*.cpp)
list(FILTER _kestrune_io_sources EXCLUDE REGEX "/io/browser/") # the library index is a layer of its own
add_library(kestrune_io_unbanked STATIC EXCLUDE_FROM_ALL ${_kestrune_io_sources})
target_link_libraries(kestrune_io_unbanked PUBLIC kestrune_options kestrune_engine Threads::Threads)

file(GLOB _factory_bank_tool_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/factory_bank/*.cpp)
add_executable(kestrune_factory_bank_generator ${_factory_bank_tool_sources})
target_link_libraries(kestrune_factory_bank_generator PRIVATE kestrune_io_unbanked)

set(_factory_bank_source ${CMAKE_BINARY_DIR}/generated/FactoryBankTexts.cpp)
add_custom_command(
  OUTPUT ${_factory_bank_source}
  COMMAND kestrune_factory_bank_generator ${_factory_bank_source}
  DEPENDS kestrune_factory_bank_generator
  COMMENT "Writing the factory bank texts"
  VERBATIM)
target_sources(kestrune_io PRIVATE ${_factory_bank_source})
