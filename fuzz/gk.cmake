# The toolkit's parser of outside input: the build-level signature of the kernel file.
veltra_fuzz_target(gk_buildlevel SOURCES ${CMAKE_CURRENT_LIST_DIR}/gk_buildlevel.cpp LIBS gk)
