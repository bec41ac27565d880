# The extractor's and the package reader's parsers of outside input.
veltra_fuzz_target(fuzz_ace_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/archives_ace.cpp LIBS ace_test_host)
veltra_fuzz_target(fuzz_package SOURCES ${CMAKE_CURRENT_LIST_DIR}/archives_package.cpp LIBS ace_test_host install_core)
