veltra_fuzz_target(fuzz_gpi_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_gpi_text.cpp LIBS os2gpi)
# Resource tables behind installers and the pictures in them.
veltra_fuzz_target(fuzz_resources SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_resources.cpp LIBS os2gpi os2display)
