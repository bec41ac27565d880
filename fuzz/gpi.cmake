veltra_fuzz_target(fuzz_gpi_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_gpi_text.cpp LIBS os2gpi)
