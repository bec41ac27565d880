# The compressor: whatever it is given must come back through the extractor.
veltra_fuzz_target(compressor_roundtrip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compressor_roundtrip.cpp ${PROJECT_SOURCE_DIR}/tests/acepack/extract.cpp
  LIBS acepack ace_test_host)
target_include_directories(compressor_roundtrip PRIVATE ${PROJECT_SOURCE_DIR}/tests/acepack)
