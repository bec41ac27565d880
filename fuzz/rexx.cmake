# Script function arguments: every text a script passes is converted here.
veltra_fuzz_target(rexx_args SOURCES ${CMAKE_CURRENT_LIST_DIR}/rexx_args.cpp LIBS install_core)
