# The stand-in's parsers of outside input.
veltra_fuzz_target(path_map SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/path_map.cpp LIBS os2crt)
