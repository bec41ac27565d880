veltra_fuzz_target(fuzz_png_decode SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_png_decode.cpp LIBS os2display)
