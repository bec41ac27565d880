# The profile store's reader: any file on the drive must read, and what it
# reads must write back to a text that reads the same.
veltra_fuzz_target(prf_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/prf_store.cpp LIBS os2prf CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/prf_store)
